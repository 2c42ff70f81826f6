// Line filling: see line_fill.h.
//
// Filling keeps one finished line pending before it is pushed, because the
// block-start test of the next line may still want to take words from its
// end: a continuation line "- b" is mended by moving "a" down to give "a - b".
// Words are slices of the prepared text; only the pieces of a split link are
// kept apart, by the filler. Adjacent words that stand one space apart in the prepared text become
// one fragment, so a filled line usually costs one or two fragments.
#include "core/wrap/line_fill.h"

#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/long_link.h"
#include "core/wrap/table/text_table.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace tovrin {

namespace {

// Scratch storage of the thread, kept between paragraphs so that filling
// reuses its capacity instead of asking the heap for every line. Nothing
// here calls back into filling, so one set per thread suffices.
struct FillScratchStore {
    std::string joined; // words joined for a block-start test
    std::vector<std::vector<FillWord>> spare_lines;
};

FillScratchStore& scratch_store() {
    thread_local FillScratchStore store;
    return store;
}

// An empty word list, with the capacity of one used before if there is one.
std::vector<FillWord> take_word_list() {
    std::vector<std::vector<FillWord>>& spare = scratch_store().spare_lines;
    if (spare.empty()) {
        return {};
    }
    std::vector<FillWord> words = std::move(spare.back());
    spare.pop_back();
    return words;
}

void give_word_list(std::vector<FillWord>& words) {
    constexpr std::size_t kKeptLists = 4;
    std::vector<std::vector<FillWord>>& spare = scratch_store().spare_lines;
    if (words.capacity() > 0 && spare.size() < kKeptLists) {
        words.clear();
        spare.push_back(std::move(words));
    }
    words = {};
}

std::string_view word_text(std::string_view text, const WrapWord& word) {
    return span_text(text, word.span);
}

FillWord borrowed_word(std::string_view text, const WrapWord& word) {
    FillWord fill;
    fill.borrowed = word_text(text, word);
    fill.width = word.width;
    return fill;
}

// A piece of a split link as a word; the filler keeps its text.
FillWord piece_word(LineFiller& filler, std::string piece) {
    filler.link_pieces.push_back(std::make_unique<std::string>(std::move(piece)));
    FillWord fill;
    fill.borrowed = *filler.link_pieces.back();
    fill.width = count_utf8_chars(fill.borrowed);
    return fill;
}

std::uint64_t words_width(std::span<const FillWord> words) {
    std::uint64_t width = 0;
    for (const FillWord& word : words) {
        width += word.width;
    }
    if (!words.empty()) {
        width += words.size() - 1;
    }
    return width;
}

// Whether a line starting with this word is judged by its first two words
// alone (see line_starts_block_marker): only a line starting with whitespace,
// a non-ASCII byte or one of "[<{-*_=:" can need more of it, and of the "*"
// lines not one whose first word is emphasis ("**doc**:"), which the first
// word alone clears.
bool first_two_words_decide(std::string_view first) {
    if (starts_with_star_run_before_text(first)) {
        return true;
    }
    if (first.empty() || static_cast<unsigned char>(first[0]) <= 0x20 ||
        static_cast<unsigned char>(first[0]) >= 0x80) {
        return false;
    }
    // A switch, not a search of the set: this is asked after every word.
    switch (first[0]) {
    case '[':
    case '<':
    case '{':
    case '-':
    case '*':
    case '_':
    case '=':
    case ':':
        return false;
    default:
        return true;
    }
}

// Whether the word is a slice of the text (words are slices of the prepared
// text or pieces of a split link, which the filler keeps apart).
bool slice_of(std::string_view text, std::string_view word) {
    const std::less<const char*> before;
    return text.data() != nullptr && !before(word.data(), text.data()) &&
           !before(text.data() + text.size(), word.data() + word.size());
}

// The words as one slice of `text` when they stand in it one space apart
// and nothing follows them: they then read as their joined copy would.
std::optional<std::string_view> words_as_slice(std::span<const FillWord> words,
                                               std::string_view text) {
    if (words.empty() || !slice_of(text, words[0].text())) {
        return std::nullopt;
    }
    const char* end = words[0].text().data() + words[0].text().size();
    for (std::size_t index = 1; index < words.size(); ++index) {
        const std::string_view word = words[index].text();
        // The word is inside the text, so the byte before it is too.
        if (!slice_of(text, word) || word.data() != end + 1 || *end != ' ') {
            return std::nullopt;
        }
        end = word.data() + word.size();
    }
    const char* start = words[0].text().data();
    return std::string_view(start, static_cast<std::size_t>(end - start));
}

// Whether the words, joined by single spaces and followed by the hard-break
// suffix, begin like a Markdown block. The suffix counts: "1." alone opens
// no list, but "1." written with " \\" after it does. `text` is the prepared
// text most words are slices of: words that stand in it one space apart are
// tested where they stand, without a copy.
bool words_start_block(std::span<const FillWord> words, std::string_view suffix = {},
                       std::string_view text = {}) {
    // This runs after every word placed, so copying the whole line would be
    // quadratic in its length. When the first two words decide, the suffix
    // belongs to a word that is not read.
    std::size_t count = words.size();
    if (count > 2 && first_two_words_decide(words[0].text())) {
        count = 2;
        suffix = {};
    }
    if (suffix.empty()) {
        if (const std::optional<std::string_view> slice =
                words_as_slice(words.first(count), text)) {
            return continuation_starts_block(*slice);
        }
    }
    std::string& joined = scratch_store().joined;
    joined.clear();
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0) {
            joined += ' ';
        }
        joined += words[index].text();
    }
    joined += suffix;
    return continuation_starts_block(joined);
}

// Whether the words, ended by `suffix`, are known not to start a block: they
// begin with the two words that the state last found to decide alone and to
// open none, and no suffix is read (see words_start_block).
bool known_clear(const FillState& state, std::span<const FillWord> words, std::string_view suffix) {
    const auto same_view = [](std::string_view a, std::string_view b) {
        return a.data() == b.data() && a.size() == b.size();
    };
    return suffix.empty() && words.size() >= 2 && state.clear_first.data() != nullptr &&
           same_view(words[0].text(), state.clear_first) &&
           same_view(words[1].text(), state.clear_second);
}

bool push_line_checked(LineFiller& filler, std::span<const FillWord> words, std::string_view suffix,
                       bool clear);

// Whether the words of a paragraph's first line, joined by single spaces,
// would underline the text above the paragraph, or be a table delimiter row
// or a simple table's dash line ("=== ===") under it, or a rule ("====--")
// that opens a multiline table with the lines below. Only a line of "=",
// "-", ":" and "|" words can.
bool first_line_heads_text_above(std::span<const FillWord> words) {
    std::string& joined = scratch_store().joined;
    joined.clear();
    for (const FillWord& word : words) {
        if (word.text().find_first_not_of("=-:| \t") != std::string_view::npos) {
            return false;
        }
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += word.text();
    }
    return heads_line_above(joined) || is_dash_line(joined) || is_table_rule_line(joined);
}

// Whether a line that holds a line break (inside a code span, say) has a
// later sub-line that would start a block: what follows the break is written
// at the start of a line too.
bool later_sub_line_starts_block(const LineFiller& filler, std::span<const FillWord> words,
                                 std::string_view suffix) {
    // Words are slices of the prepared text or pieces of a split link; when
    // the prepared text holds no line break, only a piece can.
    const bool has_break = std::any_of(words.begin(), words.end(), [&](const FillWord& word) {
        const std::string_view text = word.text();
        if (slice_of(filler.text, text) && !filler.text_has_line_break) {
            return false;
        }
        return find_line_break(text, 0) != std::string_view::npos;
    });
    if (!has_break) {
        return false;
    }
    std::string& joined = scratch_store().joined;
    joined.clear();
    for (const FillWord& word : words) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += word.text();
    }
    joined += suffix;
    LineIterator lines{joined, 0};
    next_source_line(lines); // the first sub-line is the line's own start
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (continuation_starts_block(line->content)) {
            return true;
        }
    }
    return false;
}

HardBreakKind suffix_hard_break(std::string_view suffix) {
    if (suffix.empty()) {
        return HardBreakKind::None;
    }
    if (suffix == "\\") {
        return HardBreakKind::Backslash;
    }
    if (suffix == " \\") {
        return HardBreakKind::SpaceBackslash;
    }
    internal_error("internal error: entered unreachable code: planned hard break");
}

// Whether a no-split range overlaps the word [start, end) of the filler's text.
bool overlaps_no_split(const LineFiller& filler, std::size_t start, std::size_t end) {
    const auto range = std::upper_bound(
        filler.no_split.begin(), filler.no_split.end(), start,
        [](std::size_t position, const ByteRange& candidate) { return position < candidate.end; });
    return range != filler.no_split.end() && range->start < end;
}

// Takes the current line out and makes it the pending line. The two lines
// trade their storage, so that filling a paragraph reuses the same two.
bool flush_current_line(FillState& state, LineFiller& filler) {
    if (!state.pending) {
        state.pending.emplace();
        state.pending->words = take_word_list();
        std::swap(state.pending->words, state.current.words);
        state.pending->width = state.current.width;
        state.current.width = 0;
        return true;
    }
    if (!push_line_checked(filler, state.pending->words, {},
                           known_clear(state, state.pending->words, {}))) {
        state.pending.reset();
        state.current = FillLine{};
        return false;
    }
    std::swap(state.pending->words, state.current.words);
    state.pending->width = state.current.width;
    state.current.words.clear();
    state.current.width = 0;
    return true;
}

// Whether the words end with one whose last backslash is unescaped: a line
// ending so would read back as a hard break.
bool ends_with_hard_break_backslash(std::span<const FillWord> words) {
    return !words.empty() && ends_with_odd_backslash_run(words.back().text());
}

// Puts a word on the current line, or on a new one when it does not fit. A
// word ending in an unescaped backslash goes to the new line with it when the
// two fit there, so that no line ends in what reads as a hard break.
bool place_word(FillState& state, LineFiller& filler, FillWord word) {
    if (!state.current.words.empty() &&
        state.current.width + 1 + word.width > state.current_limit) {
        std::optional<FillWord> carried;
        std::vector<FillWord>& words = state.current.words;
        if (words.size() >= 2 && ends_with_hard_break_backslash(words) &&
            words.back().width + 1 + word.width <= state.continuation_limit) {
            carried = std::move(words.back());
            words.pop_back();
            state.current.width = words_width(words);
        }
        if (!flush_current_line(state, filler)) {
            return false;
        }
        state.current_limit = state.continuation_limit;
        if (carried) {
            state.current.width = carried->width;
            state.current.words.push_back(std::move(*carried));
        }
    }
    if (!state.current.words.empty()) {
        state.current.width += 1;
    }
    state.current.width += word.width;
    state.current.words.push_back(std::move(word));
    return true;
}

// Places the pieces of a split link: the first where the word would have
// stood, each middle piece on a line of its own, the last one starting the
// next line (alone when it is wider than the continuation limit).
bool place_pieces(FillState& state, LineFiller& filler, std::vector<std::string> pieces) {
    if (!place_word(state, filler, piece_word(filler, std::move(pieces.front()))) ||
        !avoid_marker_line_start(state, filler)) {
        return false;
    }
    // The first piece may have gone up to the pending line, which it then
    // ends: no empty line is flushed after it.
    if (!state.current.words.empty() && !flush_current_line(state, filler)) {
        return false;
    }
    for (std::size_t index = 1; index + 1 < pieces.size(); ++index) {
        FillLine line;
        line.words.push_back(piece_word(filler, std::move(pieces[index])));
        line.width = line.words.back().width;
        if (!flush_pending_line(state, filler, std::move(line))) {
            return false;
        }
    }
    FillWord last = piece_word(filler, std::move(pieces.back()));
    const std::uint64_t last_width = last.width;
    state.current.width = last_width;
    state.current.words.push_back(std::move(last));
    if (last_width > state.continuation_limit && !flush_current_line(state, filler)) {
        return false;
    }
    state.current_limit = state.continuation_limit;
    return avoid_marker_line_start(state, filler);
}

} // namespace

LineFiller::LineFiller(std::vector<WrappedLine>& lines_, std::vector<TextFragment>& fragments_,
                       std::string_view text_, std::span<const ByteRange> no_split_,
                       std::string_view first_prefix_, std::string_view continuation_prefix_,
                       bool guard_)
    : lines(&lines_), fragments(&fragments_), text(text_), no_split(no_split_),
      first_prefix(first_prefix_), continuation_prefix(continuation_prefix_),
      text_has_line_break(find_line_break(text_, 0) != std::string_view::npos), guard(guard_) {}

bool fill_lines(LineFiller& filler, const FillRun& run, std::uint64_t first_limit,
                std::uint64_t continuation_limit, std::string_view suffix) {
    FillState state;
    // The state's word lists come from the thread's spares and go back to
    // them on every way out.
    struct ListsBack {
        FillState& state;
        ~ListsBack() {
            give_word_list(state.current.words);
            if (state.pending) {
                give_word_list(state.pending->words);
            }
        }
    } lists_back{state};
    state.current.words = take_word_list();
    state.current_limit = first_limit;
    state.continuation_limit = continuation_limit;
    for (const WrapWord& word : run.words) {
        if (word.width > state.current_limit) {
            const std::string_view token = word_text(run.text, word);
            if (filler.split_long_links &&
                !overlaps_no_split(filler, word.span.begin_offset(), word.span.end_offset())) {
                std::optional<std::vector<std::string>> pieces =
                    split_long_link(token, state.current_limit);
                if (pieces && pieces->size() >= 2) {
                    if (!place_pieces(state, filler, std::move(*pieces))) {
                        return false;
                    }
                    continue;
                }
            }
        }
        if (!place_word(state, filler, borrowed_word(run.text, word)) ||
            !avoid_marker_line_start(state, filler)) {
            return false;
        }
    }
    if (!state.current.words.empty()) {
        if (state.pending && !push_line_checked(filler, state.pending->words, {},
                                                known_clear(state, state.pending->words, {}))) {
            return false;
        }
        return push_line_checked(filler, state.current.words, suffix,
                                 known_clear(state, state.current.words, suffix));
    }
    if (state.pending) {
        return push_line_checked(filler, state.pending->words, suffix,
                                 known_clear(state, state.pending->words, suffix));
    }
    return true;
}

bool push_line(LineFiller& filler, const FillRun& run, std::string_view suffix) {
    std::vector<FillWord> words = take_word_list();
    for (const WrapWord& word : run.words) {
        words.push_back(borrowed_word(run.text, word));
    }
    const bool pushed = push_line_guarded(filler, words, suffix);
    give_word_list(words);
    return pushed;
}

bool push_line_guarded(LineFiller& filler, std::span<const FillWord> words,
                       std::string_view suffix) {
    return push_line_checked(filler, words, suffix, false);
}

namespace {

// push_line_guarded, told with `clear` that the words are known not to start
// a block (see known_clear), which is then not tested again.
bool push_line_checked(LineFiller& filler, std::span<const FillWord> words, std::string_view suffix,
                       bool clear) {
    if (filler.guard &&
        ((filler.line_count > 0 && !clear && words_start_block(words, suffix, filler.text)) ||
         later_sub_line_starts_block(filler, words, suffix))) {
        return false;
    }
    // A first line cut down to an underline or a delimiter row would make a
    // heading or a table of a line of text above the paragraph, which some
    // readers join to it (a lazy line, a line only pandoc sets apart). After
    // a marker ("1. --") the line is an item's, and heads nothing.
    if (filler.guard && filler.line_count == 0 &&
        filler.first_prefix.find_first_not_of(' ') == std::string_view::npos &&
        first_line_heads_text_above(words)) {
        return false;
    }
    // A line that ends in an unescaped backslash where the paragraph had no
    // hard break would gain one when read back.
    if (filler.guard && suffix.empty() && ends_with_hard_break_backslash(words)) {
        return false;
    }
    const HardBreakKind hard_break = suffix_hard_break(suffix);
    std::vector<TextFragment>& fragments = *filler.fragments;
    const std::uint64_t first = fragments.size();
    const char* text_begin = filler.text.data();
    // The line's last fragment while it is a span, held here until a word
    // that does not go on with it: words one space apart in the text grow
    // it without a fragment rewritten for every word.
    std::optional<Span> run;
    const auto close_run = [&] {
        if (run) {
            fragments.push_back(TextFragment::from_span(*run));
            run.reset();
        }
    };
    // Whether a span that starts at `start` goes on with the run after one
    // space of the text.
    const auto extends_run = [&](std::size_t start) {
        return run && start == run->end_offset() + 1 && filler.text[run->end_offset()] == ' ';
    };
    for (const FillWord& word : words) {
        const std::string_view slice = word.text();
        if (!slice.empty() && slice_of(filler.text, slice)) {
            // A slice of the prepared text, as almost every word is: its
            // span, as text_fragment_of would make it.
            const auto start = static_cast<std::size_t>(slice.data() - text_begin);
            const std::size_t end = start + slice.size();
            if (extends_run(start)) {
                run = new_span(run->begin_offset(), end);
            } else {
                close_run();
                run = new_span(start, end);
            }
            continue;
        }
        TextFragment fragment = text_fragment_of(filler.text, slice);
        if (fragment.is_owned()) {
            close_run();
            fragments.push_back(std::move(fragment));
            continue;
        }
        const Span next = fragment.span();
        if (extends_run(next.begin_offset())) {
            run = new_span(run->begin_offset(), next.end_offset());
        } else {
            close_run();
            run = next;
        }
    }
    close_run();
    WrappedLine line;
    line.first_fragment = first;
    line.end_fragment = fragments.size();
    line.hard_break = hard_break;
    line.guard_accepted =
        filler.guard && filler.line_count > 0 && hard_break == HardBreakKind::None;
    filler.lines->push_back(line);
    filler.line_count += 1;
    return true;
}

} // namespace

bool flush_pending_line(FillState& state, LineFiller& filler, FillLine line) {
    if (state.pending && !push_line_checked(filler, state.pending->words, {},
                                            known_clear(state, state.pending->words, {}))) {
        state.pending.reset();
        state.current = FillLine{};
        return false;
    }
    state.pending = std::move(line);
    return true;
}

bool avoid_marker_line_start(FillState& state, const LineFiller& filler) {
    if (!state.pending || state.current.words.empty()) {
        return true;
    }
    const std::vector<FillWord>& current = state.current.words;
    // Asked after every word: a line that still starts with the two words
    // last found to decide alone is answered before anything is read. They
    // are kept only when they decided, and the same words decide again.
    if (known_clear(state, current, {})) {
        return true;
    }
    const bool two_decide = current.size() >= 2 && first_two_words_decide(current[0].text());
    if (!words_start_block(current, {}, filler.text)) {
        if (two_decide) {
            state.clear_first = current[0].text();
            state.clear_second = current[1].text();
        }
        return true;
    }
    std::vector<FillWord>& pending = state.pending->words;
    std::uint64_t moved_width = 0;
    for (std::size_t k = 1; k < pending.size(); ++k) {
        moved_width += pending[pending.size() - k].width;
        if (state.current.width + moved_width + k > state.continuation_limit) {
            break; // moving more words only makes the line wider
        }
        FillLine candidate;
        push_words(candidate, std::span<const FillWord>(pending).last(k));
        push_words(candidate, state.current.words);
        if (!words_start_block(candidate.words, {}, filler.text)) {
            pending.resize(pending.size() - k);
            state.pending->width = words_width(pending);
            state.current = std::move(candidate);
            return true;
        }
    }
    // No word can come down: the line above holds one word (a piece that
    // cannot be broken), or what would come down is too wide. Where failing
    // would leave a whole list or quote as read, the words that make the
    // next line start a block go up instead, and that line stands over its
    // limit, as an unbreakable piece does in a paragraph.
    if (!filler.lift_block_starts) {
        return false;
    }
    std::vector<FillWord>& current_words = state.current.words;
    std::size_t moved = 0;
    while (moved < current_words.size() &&
           words_start_block(std::span<const FillWord>(current_words).subspan(moved), {},
                             filler.text)) {
        // The line above grows by each word and a space: measured whole, a
        // line of many words that all start a block ("d. d. d.") would be
        // measured again for every word.
        state.pending->width += (pending.empty() ? 0 : 1) + current_words[moved].width;
        pending.push_back(current_words[moved]);
        ++moved;
    }
    current_words.erase(current_words.begin(),
                        current_words.begin() + static_cast<std::ptrdiff_t>(moved));
    state.current.width = words_width(current_words);
    return true;
}

void push_words(FillLine& line, std::span<const FillWord> words) {
    for (const FillWord& word : words) {
        line.words.push_back(word);
    }
    line.width = words_width(line.words);
}

} // namespace tovrin
