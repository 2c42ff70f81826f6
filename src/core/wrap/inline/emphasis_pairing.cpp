// The delimiter pairing of a CommonMark reader, without the rest of its
// output: one pass over the text pushes delimiter runs and link brackets, a
// link's closing bracket resolves the emphasis inside it, and the end of the
// text resolves the rest (see emphasis_pairing.h).
//
// Every scan counts its steps against a budget linear in the text's length;
// a text that exhausts it (markup that opens far more than it closes, say) has
// an unknown pairing, so the answer stays linear whatever the input.
#include "core/wrap/inline/emphasis_pairing.h"

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/inline/commonmark_spans.h"
#include "core/wrap/inline/trim.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_map>

namespace tovrin {

namespace {

constexpr std::uint64_t kWorkPerByte = 64;
constexpr std::uint64_t kWorkBase = 4096;

// What the flanking rules need to know of the character on one side of a
// delimiter run; the start and the end of the text count as white space.
struct Side {
    bool white = true;
    bool punctuation = false;
};

Side side_of(char32_t c) {
    Side side;
    if (c < 0x80) {
        side.white = is_ascii_whitespace(static_cast<char>(c));
        side.punctuation = is_ascii_punctuation(static_cast<char>(c));
        return side;
    }
    const GeneralCategory category = general_category(c);
    side.white = category == GeneralCategory::Zs;
    side.punctuation = category >= GeneralCategory::Pc && category <= GeneralCategory::Po;
    return side;
}

struct Delimiter {
    std::uint64_t position = 0;
    char character = 0;
    std::uint64_t length = 0;    // of the whole run, for the rule of 3
    std::uint64_t remaining = 0; // characters not used by a match yet
    bool can_open = false;
    bool can_close = false;
    std::int64_t previous = -1;
    std::int64_t next = -1;
};

struct Bracket {
    bool image = false;
    bool active = true;
    std::size_t delimiter_bottom = 0; // delimiters pushed before it
};

class PairingReader {
public:
    PairingReader(std::string_view text, UncertainReading reading)
        : text_(text), reading_(reading), spans_{text, kWorkBase + kWorkPerByte * text.size()} {}

    std::optional<std::vector<DelimiterMatch>> run() {
        std::uint64_t p = 0;
        while (p < text_.size() && !failed_) {
            p = step(p);
        }
        if (!failed_) {
            process_emphasis(0);
        }
        if (failed_) {
            return std::nullopt;
        }
        return std::move(matches_);
    }

private:
    std::string_view text_;
    UncertainReading reading_;
    // Reads the spans taken whole, and holds the work budget of the reading.
    CommonMarkSpans spans_;
    bool failed_ = false;
    std::vector<Delimiter> delimiters_;
    std::int64_t last_ = -1;
    std::vector<Bracket> brackets_;
    std::size_t inactive_brackets_ = 0; // the brackets below this index are inactive
    std::vector<DelimiterMatch> matches_;
    // Backtick runs by length: the starts of the runs of each length, in
    // text order. Built at the first backtick.
    bool backticks_indexed_ = false;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> backtick_runs_;

    bool as_constructs() const { return reading_ == UncertainReading::AsConstructs; }

    bool spend(std::uint64_t work) {
        if (!spans_.spend(work)) {
            failed_ = true;
            return false;
        }
        return true;
    }

    // Asks the span reader, noting when it spent the budget.
    std::optional<std::uint64_t> noted(std::optional<std::uint64_t> end) {
        failed_ = failed_ || spans_.exhausted;
        return end;
    }

    char at(std::uint64_t p) const { return p < text_.size() ? text_[p] : '\0'; }

    std::uint64_t run_end(std::uint64_t p, char c) const {
        while (p < text_.size() && text_[p] == c) {
            ++p;
        }
        return p;
    }

    std::uint64_t step(std::uint64_t p) {
        const char c = text_[p];
        switch (c) {
        case '\\':
            // An escaped punctuation character is literal text.
            return p + (is_ascii_punctuation(at(p + 1)) ? 2 : 1);
        case '`':
            return code_span(p);
        case '<':
            return angle_bracket(p);
        case '[':
            push_bracket(false);
            return p + 1;
        case '!':
            if (at(p + 1) == '[') {
                push_bracket(true);
                return p + 2;
            }
            return p + 1;
        case ']':
            return close_bracket(p);
        case '*':
        case '_':
        case '~':
            return delimiter_run(p);
        default:
            if (as_constructs()) {
                if (const std::optional<std::uint64_t> end = noted(spans_.bare_url(p))) {
                    return *end;
                }
            }
            return p + 1;
        }
    }

    // ---- Code spans ----------------------------------------------------

    std::uint64_t code_span(std::uint64_t p) {
        const std::uint64_t end = run_end(p, '`');
        if (!backticks_indexed_) {
            backticks_indexed_ = true;
            spend(text_.size());
            std::uint64_t q = 0;
            while (q < text_.size()) {
                if (text_[q] != '`') {
                    ++q;
                    continue;
                }
                const std::uint64_t e = run_end(q, '`');
                backtick_runs_[e - q].push_back(q);
                q = e;
            }
        }
        // The closer is the next run of exactly as many backticks; backslashes
        // do not escape inside a code span. The runs after the opener start
        // after its end (an opener may be the tail of a run whose first
        // backtick is escaped).
        const auto runs = backtick_runs_.find(end - p);
        if (runs != backtick_runs_.end()) {
            const auto next = std::lower_bound(runs->second.begin(), runs->second.end(), end);
            if (next != runs->second.end()) {
                return *next + (end - p);
            }
        }
        return end;
    }

    // ---- Autolinks and raw HTML ------------------------------------------

    std::uint64_t angle_bracket(std::uint64_t p) {
        if (const std::optional<std::uint64_t> end = noted(spans_.autolink(p))) {
            return *end;
        }
        if (failed_) {
            return p + 1;
        }
        if (const std::optional<std::uint64_t> end = noted(spans_.raw_html(p))) {
            return *end;
        }
        if (failed_) {
            return p + 1;
        }
        // Something that looks like HTML but that the rules here do not take:
        // read both as a tag running to the next ">" and as text.
        const char next = at(p + 1);
        if (as_constructs() &&
            (is_ascii_letter(next) || next == '/' || next == '!' || next == '?')) {
            if (const std::optional<std::uint64_t> close = noted(spans_.find(">", p + 1))) {
                return *close + 1;
            }
        }
        return p + 1;
    }

    // ---- Links ---------------------------------------------------------

    void push_bracket(bool image) { brackets_.push_back(Bracket{image, true, delimiters_.size()}); }

    std::uint64_t close_bracket(std::uint64_t p) {
        if (brackets_.empty()) {
            return p + 1;
        }
        const Bracket bracket = brackets_.back();
        pop_bracket();
        if (!bracket.active) {
            return p + 1;
        }
        std::optional<std::uint64_t> end;
        if (at(p + 1) == '(') {
            end = noted(spans_.inline_link_end(p + 1));
            if (failed_) {
                return p + 1;
            }
        }
        if (!end && as_constructs()) {
            // A reference link, a footnote reference: links only when a
            // definition exists somewhere else.
            end = spans_.reference_end(p);
        }
        if (!end) {
            return p + 1;
        }
        process_emphasis(bracket.delimiter_bottom);
        if (!bracket.image) {
            // No link inside a link: the brackets still open cannot make one.
            for (std::size_t k = inactive_brackets_; k < brackets_.size(); ++k) {
                brackets_[k].active = false;
            }
            inactive_brackets_ = brackets_.size();
        }
        return *end;
    }

    void pop_bracket() {
        brackets_.pop_back();
        inactive_brackets_ = std::min(inactive_brackets_, brackets_.size());
    }

    // ---- Delimiter runs ------------------------------------------------

    Side side_before(std::uint64_t p) const {
        if (p == 0) {
            return Side{};
        }
        return side_of(decode_utf8_char(text_, previous_char_start(text_, p)).code_point);
    }

    Side side_after(std::uint64_t p) const {
        if (p >= text_.size()) {
            return Side{};
        }
        return side_of(decode_utf8_char(text_, p).code_point);
    }

    std::uint64_t delimiter_run(std::uint64_t p) {
        const char c = text_[p];
        const std::uint64_t end = run_end(p, c);
        const std::uint64_t length = end - p;
        if (c == '~' && length > 2) {
            return end;
        }
        // Next to a tilde, the GFM reader does not always take an emphasis
        // run as the flanking rules say: such a run is read both ways.
        if (c != '~' && !as_constructs() && (at(end) == '~' || (p > 0 && text_[p - 1] == '~'))) {
            return end;
        }
        const Side before = side_before(p);
        const Side after = side_after(end);
        const bool left =
            !after.white && (!after.punctuation || before.white || before.punctuation);
        const bool right =
            !before.white && (!before.punctuation || after.white || after.punctuation);
        Delimiter delimiter;
        delimiter.position = p;
        delimiter.character = c;
        delimiter.length = length;
        delimiter.remaining = length;
        if (c == '_') {
            delimiter.can_open = left && (!right || before.punctuation);
            delimiter.can_close = right && (!left || after.punctuation);
        } else {
            delimiter.can_open = left;
            delimiter.can_close = right;
        }
        if (delimiter.can_open || delimiter.can_close) {
            delimiter.previous = last_;
            const auto index = static_cast<std::int64_t>(delimiters_.size());
            if (last_ >= 0) {
                delimiters_[static_cast<std::size_t>(last_)].next = index;
            }
            last_ = index;
            delimiters_.push_back(delimiter);
        }
        return end;
    }

    Delimiter& delimiter_at(std::int64_t index) {
        return delimiters_[static_cast<std::size_t>(index)];
    }

    void remove(std::int64_t index) {
        Delimiter& d = delimiter_at(index);
        if (d.previous >= 0) {
            delimiter_at(d.previous).next = d.next;
        }
        if (d.next >= 0) {
            delimiter_at(d.next).previous = d.previous;
        }
        if (last_ == index) {
            last_ = d.previous;
        }
        d.previous = -1;
        d.next = -1;
    }

    static std::size_t character_index(char c) { return c == '*' ? 0 : c == '_' ? 1 : 2; }

    // Pairs the delimiters pushed from index bottom on, then drops them.
    void process_emphasis(std::size_t bottom) {
        const auto stack_bottom = static_cast<std::int64_t>(bottom);
        std::int64_t first = last_;
        while (first >= 0 && delimiter_at(first).previous >= stack_bottom) {
            first = delimiter_at(first).previous;
            if (!spend(1)) {
                return;
            }
        }
        if (first < stack_bottom) {
            first = -1;
        }
        // Per character and run length modulo 3: below which index no
        // opener for such a closer can be left.
        std::array<std::array<std::int64_t, 3>, 3> openers_bottom{};
        for (auto& row : openers_bottom) {
            row.fill(stack_bottom - 1);
        }
        std::int64_t closer = first;
        while (closer >= 0) {
            if (!spend(1)) {
                return;
            }
            Delimiter& c = delimiter_at(closer);
            if (!c.can_close) {
                closer = c.next;
                continue;
            }
            std::int64_t& lower = openers_bottom[character_index(c.character)][c.length % 3];
            std::int64_t opener = c.previous;
            bool found = false;
            while (opener >= stack_bottom && opener > lower) {
                if (!spend(1)) {
                    return;
                }
                const Delimiter& o = delimiter_at(opener);
                if (o.character == c.character && o.can_open) {
                    const bool odd = (c.can_open || o.can_close) &&
                                     (o.length + c.length) % 3 == 0 &&
                                     !(o.length % 3 == 0 && c.length % 3 == 0);
                    if (c.character == '~' || !odd) {
                        found = true;
                        break;
                    }
                }
                opener = o.previous;
            }
            if (!found) {
                lower = std::max(c.previous, stack_bottom - 1);
                const std::int64_t next = c.next;
                if (!c.can_open) {
                    remove(closer);
                }
                closer = next;
                continue;
            }
            Delimiter& o = delimiter_at(opener);
            if (c.character == '~' && (o.remaining != c.remaining || c.previous != opener)) {
                // Strikethrough of unequal runs, or around delimiters left
                // unpaired: how the GFM reader resolves these is not settled
                // here.
                failed_ = true;
                return;
            }
            const std::uint64_t use =
                c.character == '~' ? c.remaining : (o.remaining >= 2 && c.remaining >= 2 ? 2 : 1);
            matches_.push_back(DelimiterMatch{o.position, c.position, use});
            o.remaining -= use;
            c.remaining -= use;
            while (c.previous != opener) {
                if (!spend(1)) {
                    return;
                }
                remove(c.previous);
            }
            if (o.remaining == 0) {
                remove(opener);
            }
            if (c.remaining == 0) {
                const std::int64_t next = c.next;
                remove(closer);
                closer = next;
            }
        }
        // Whatever was not paired is text.
        while (last_ >= stack_bottom) {
            remove(last_);
        }
    }
};

} // namespace

std::optional<std::vector<DelimiterMatch>> emphasis_matches(std::string_view text,
                                                            UncertainReading reading) {
    return PairingReader(text, reading).run();
}

std::optional<EmphasisPairing> emphasis_pairing(std::string_view text) {
    std::optional<std::vector<DelimiterMatch>> as_constructs =
        emphasis_matches(text, UncertainReading::AsConstructs);
    if (!as_constructs) {
        return std::nullopt;
    }
    std::optional<std::vector<DelimiterMatch>> as_text =
        emphasis_matches(text, UncertainReading::AsText);
    if (!as_text) {
        return std::nullopt;
    }
    return EmphasisPairing{std::move(*as_constructs), std::move(*as_text)};
}

namespace {

struct RunUse {
    std::uint64_t opened = 0; // characters used as an opener
    std::uint64_t closed = 0; // characters used as a closer
    std::optional<std::uint64_t> partner;
    bool several_partners = false;
};

// Opener -> closer for the runs whose characters all pair with the
// characters of one other run, and with nothing else.
std::vector<OffsetPair> sole_pairs_in(const std::vector<DelimiterMatch>& matches,
                                      std::string_view text) {
    std::unordered_map<std::uint64_t, RunUse> uses;
    const auto note = [&](std::uint64_t run, std::uint64_t partner, std::uint64_t opened,
                          std::uint64_t closed) {
        RunUse& use = uses[run];
        use.opened += opened;
        use.closed += closed;
        if (use.partner && *use.partner != partner) {
            use.several_partners = true;
        }
        use.partner = partner;
    };
    for (const DelimiterMatch& match : matches) {
        note(match.opener, match.closer, match.count, 0);
        note(match.closer, match.opener, 0, match.count);
    }
    const auto run_length = [&](std::uint64_t position) {
        std::uint64_t end = position;
        while (end < text.size() && text[end] == text[position]) {
            ++end;
        }
        return end - position;
    };
    std::vector<OffsetPair> pairs;
    for (const auto& [run, use] : uses) {
        if (use.several_partners || use.closed != 0 || use.opened != run_length(run)) {
            continue;
        }
        const RunUse& closer = uses[*use.partner];
        if (!closer.several_partners && closer.opened == 0 &&
            closer.closed == run_length(*use.partner)) {
            pairs.emplace_back(run, *use.partner);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

std::vector<OffsetPair> sole_pairs(const EmphasisPairing& pairing, std::string_view text) {
    const std::vector<OffsetPair> as_text = sole_pairs_in(pairing.as_text, text);
    const std::vector<OffsetPair> as_constructs = sole_pairs_in(pairing.as_constructs, text);
    std::vector<OffsetPair> both;
    std::set_intersection(as_text.begin(), as_text.end(), as_constructs.begin(),
                          as_constructs.end(), std::back_inserter(both));
    return both;
}

} // namespace tovrin
