// Emphasis with "*" or "_". An opener run of n characters is closed by the
// first later run of exactly n of them that follows a character other than
// White_Space; the search steps over code spans and math without looking
// inside them, and over links, HTML, brace groups and LaTeX commands while
// still recognising closers inside them.
//
// Searching from every opener to the end of the text would be quadratic on a
// text full of unclosed openers, so the scanner remembers, for each run length,
// the closer met from every position where no construct was being stepped
// over; a later search that reaches such a position takes the answer found.
#include "core/wrap/inline/emphasis.h"

#include "core/byte_search.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/composite_cache.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/inline/trim.h"

#include <algorithm>
#include <span>

namespace tovrin {

namespace {

// The closer tests that do not depend on where the search started: the run at
// position is exactly run_length long, starts there, is not escaped, does not
// follow White_Space and, for "_", does not sit inside a word.
bool closes_emphasis(InlineScanner& scanner, std::uint64_t position, char character,
                     std::uint64_t run_length) {
    const std::string_view text = scanner.text();
    if (position == 0 || text[position - 1] == character) {
        return false;
    }
    if (byte_run_length(text, position, character) != run_length) {
        return false;
    }
    if (white_space_before(text, position) || is_escaped(scanner, position)) {
        return false;
    }
    return character != '_' || !is_intraword_underscore(text, position, run_length);
}

// The scan positions that closer searches in progress passed, waiting for
// their answer. A search started inside another (on a construct it steps
// over, perhaps on the scanner of a nested link text) stacks its own above
// those of the outer one and takes them off before it returns, so one stack
// serves every cache of the thread and keeps its room between paragraphs.
std::vector<std::uint64_t>& closer_search_stops() {
    thread_local std::vector<std::uint64_t> stops;
    return stops;
}

constexpr std::size_t kMaxIdleStopRoom = 4096;

void build_closer_runs(InlineScanner& scanner, CompositeCache& cache) {
    const std::string_view text = scanner.text();
    cache.closer_runs = spare_closer_runs();
    // The runs are searched for many bytes at a time: this reads the whole
    // text of every paragraph that holds emphasis.
    for (std::uint64_t i = find_either_byte(text, '*', '_'); i < text.size();
         i = find_either_byte(text, '*', '_', i)) {
        const char c = text[i];
        const std::uint64_t length = byte_run_length(text, i, c);
        if (closes_emphasis(scanner, i, c, length)) {
            cache.closer_runs.push_back(EmphasisCloserRun{closer_key(c, length), i});
        }
        i += length;
    }
    // Found in text order; sorted by key, each key's runs stay in that order.
    std::sort(cache.closer_runs.begin(), cache.closer_runs.end());
    cache.closer_runs_built = true;
}

// Whether position lies inside one of the cache's code stretches, after its
// first byte.
bool inside_code_stretch(const CompositeCache& cache, std::uint64_t position) {
    const auto after =
        std::upper_bound(cache.code_stretches.begin(), cache.code_stretches.end(), position,
                         [](std::uint64_t p, const std::pair<std::uint64_t, std::uint64_t>& s) {
                             return p <= s.first;
                         });
    return after != cache.code_stretches.begin() && position < std::prev(after)->second;
}

// The runs of one key, in text order.
std::span<const EmphasisCloserRun> closer_runs_of(const std::vector<EmphasisCloserRun>& runs,
                                                  std::uint64_t key) {
    const auto first = std::lower_bound(runs.begin(), runs.end(), EmphasisCloserRun{key, 0});
    const auto last = std::lower_bound(first, runs.end(), EmphasisCloserRun{key + 1, 0});
    return {first, last};
}

// The first of the runs that starts at or after from, if any.
OptionalEnd first_run_at_or_after(std::span<const EmphasisCloserRun> runs, std::uint64_t from) {
    const auto found = std::lower_bound(
        runs.begin(), runs.end(), from,
        [](const EmphasisCloserRun& run, std::uint64_t at) { return run.position < at; });
    if (found == runs.end()) {
        return std::nullopt;
    }
    return found->position;
}

// Finds the code spans and math that a scan from the text's start meets, and
// the closer runs outside them; asked only once a search steps over a
// construct that holds a backtick or a dollar.
void build_code_stretches(InlineScanner& scanner, CompositeCache& cache) {
    const std::string_view text = scanner.text();
    for (std::uint64_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c != '`' && c != '$') {
            ++i;
            continue;
        }
        std::uint64_t end = i + 1;
        if (const OptionalEnd span_end = code_or_math_span_at(scanner, i)) {
            end = *span_end;
        } else if (c == '`') {
            // A backtick run that opens no code span is text as a whole:
            // none opens inside it either.
            end = i + byte_run_length(text, i, '`');
        }
        if (end > i + 1) {
            cache.code_stretches.emplace_back(i, end);
        }
        i = end;
    }
    for (const EmphasisCloserRun& run : cache.closer_runs) {
        if (!inside_code_stretch(cache, run.position)) {
            cache.free_closer_runs.push_back(run);
        }
    }
    cache.code_stretches_built = true;
}

bool is_scan_stop(char byte, char character) {
    switch (byte) {
    case '$':
    case '`':
    case '!':
    case '<':
    case '[':
    case '\\':
    case '{':
        return true;
    default:
        return byte == character;
    }
}

// The first closer of the run (character, run_length) met by a search that
// starts at content_start. Candidates are the closer runs listed in the cache
// (or tested directly without one); the walk decides which of them it meets.
OptionalEnd find_closer(InlineScanner& scanner, char character, std::uint64_t run_length,
                        std::uint64_t content_start, std::uint32_t depth) {
    const std::string_view text = scanner.text();
    CompositeCache* cache = composite_cache_for(scanner, depth);
    const std::uint64_t key = closer_key(character, run_length);
    std::span<const EmphasisCloserRun> candidates;
    if (cache != nullptr) {
        if (!cache->closer_runs_built) {
            build_closer_runs(scanner, *cache);
        }
        candidates = closer_runs_of(cache->closer_runs, key);
        if (!first_run_at_or_after(candidates, content_start)) {
            return std::nullopt;
        }
    }
    // Inside a stepped-over construct closers count, but not those a code
    // span or math in it holds ("_[`_]` _]" closes at its last "_"). The
    // listed free runs answer that, unless the search starts inside a code
    // stretch of the scan from the text's start, which it reads otherwise.
    const auto closer_within = [&](std::uint64_t from, std::uint64_t end) -> OptionalEnd {
        if (cache != nullptr) {
            const std::string_view inside = text.substr(from, end - from);
            const bool holds_code = inside.find('`') != std::string_view::npos ||
                                    inside.find('$') != std::string_view::npos;
            if (holds_code && !cache->code_stretches_built) {
                build_code_stretches(scanner, *cache);
            }
            if (!holds_code || !inside_code_stretch(*cache, from)) {
                const OptionalEnd found = first_run_at_or_after(
                    holds_code ? closer_runs_of(cache->free_closer_runs, key) : candidates, from);
                return found && *found < end ? found : std::nullopt;
            }
        }
        for (std::uint64_t p = from; p < end; ++p) {
            if (text[p] == '`' || text[p] == '$') {
                if (const OptionalEnd span_end = code_or_math_span_at(scanner, p)) {
                    p = *span_end - 1;
                } else if (text[p] == '`') {
                    p += byte_run_length(text, p, '`') - 1;
                }
            } else if (text[p] == character && closes_emphasis(scanner, p, character, run_length)) {
                return p;
            }
        }
        return std::nullopt;
    };

    // The positions this search passes are stacked in the cache above those
    // of any search in progress, and taken off again with the answer.
    std::vector<std::uint64_t>& stops = closer_search_stops();
    const std::size_t first_stop = stops.size();
    OptionalEnd closer;
    std::uint64_t p = content_start;
    while (true) {
        while (p < text.size() && !is_scan_stop(text[p], character)) {
            ++p;
        }
        if (p >= text.size()) {
            break;
        }
        if (cache != nullptr) {
            if (const OptionalEnd* known = cache->memo.find(closer_memo_table(key), p)) {
                closer = *known;
                break;
            }
            stops.push_back(p);
        }
        const char byte = text[p];
        if (byte == '$' || byte == '`') {
            if (const OptionalEnd end = code_or_math_span_at(scanner, p)) {
                p = *end;
            } else if (byte == '`') {
                p += byte_run_length(text, p, '`');
            } else {
                ++p;
            }
            continue;
        }
        if (byte != character) {
            OptionalEnd end = html_element_span_at(scanner, p);
            if (!end) {
                end = emphasis_atom_at(scanner, p, depth);
            }
            if (end) {
                // Inside the stepped-over construct closers still count.
                closer = closer_within(p + 1, *end);
                if (closer) {
                    break;
                }
                p = *end;
            } else {
                ++p;
            }
            continue;
        }
        if (closes_emphasis(scanner, p, character, run_length)) {
            closer = p;
            break;
        }
        // Any other run of the character is passed over whole; no position
        // inside a run can close.
        p += byte_run_length(text, p, character);
    }
    if (cache != nullptr) {
        for (std::size_t index = first_stop; index < stops.size(); ++index) {
            cache->memo.remember(closer_memo_table(key), stops[index], closer);
        }
        stops.resize(first_stop);
        if (stops.empty() && stops.capacity() > kMaxIdleStopRoom) {
            stops = std::vector<std::uint64_t>(); // a huge paragraph's room is not kept
        }
    }
    return closer;
}

} // namespace

bool is_intraword_underscore(std::string_view text, std::uint64_t position,
                             std::uint64_t run_length) {
    if (position == 0 || position + run_length >= text.size()) {
        return false;
    }
    return alphanumeric_at(text, previous_char_start(text, position)) &&
           alphanumeric_at(text, position + run_length);
}

std::optional<EmphasisSpan> emphasis_span_at(InlineScanner& scanner, std::uint64_t position,
                                             std::uint32_t depth) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size() || depth > kMaxInlineNesting) {
        return std::nullopt;
    }
    const char character = text[position];
    if ((character != '*' && character != '_') || is_escaped(scanner, position)) {
        return std::nullopt;
    }
    // Only the first byte of a run opens: a later byte would read the rest of
    // the run as a shorter opener (the second "_" of "x__y_" is no opener),
    // and walkers that ask at every byte would measure the run again each
    // time. A run starts after an escaped byte of the same character.
    if (position > 0 && text[position - 1] == character && !is_escaped(scanner, position - 1)) {
        return std::nullopt;
    }
    const std::uint64_t run_length = byte_run_length(text, position, character);
    const std::uint64_t content_start = position + run_length;
    if (content_start >= text.size() || is_ascii_whitespace(text[content_start])) {
        return std::nullopt;
    }
    if (character == '_' && is_intraword_underscore(text, position, run_length)) {
        return std::nullopt;
    }
    const OptionalEnd closer = find_closer(scanner, character, run_length, content_start, depth);
    if (!closer || has_line_break_between(scanner, depth, content_start, *closer)) {
        return std::nullopt;
    }
    return EmphasisSpan{*closer, trailing_punctuation_end(text, *closer + run_length), run_length};
}

std::optional<std::uint64_t> emphasis_atom_at(InlineScanner& scanner, std::uint64_t position,
                                              std::uint32_t depth) {
    const std::string_view text = scanner.text();
    check_inline_position(text, position);
    if (position >= text.size()) {
        return std::nullopt;
    }
    // Only these bytes start an atom; other positions never touch the memo.
    const char byte = text[position];
    if (byte != '[' && byte != '!' && byte != '<' && byte != '{' && byte != '\\') {
        return std::nullopt;
    }
    if (is_escaped(scanner, position)) {
        return std::nullopt;
    }
    CompositeCache* cache = composite_cache_for(scanner, depth);
    if (cache != nullptr) {
        if (const OptionalEnd* known = cache->memo.find(kAtomMemo, position)) {
            return *known;
        }
    }
    const std::string_view rest = text.substr(position);
    OptionalEnd end = reference_link_span_at(scanner, position);
    if (!end) {
        if (rest.starts_with("![") || rest.starts_with("[")) {
            end = link_span_at(scanner, position, true, depth);
        } else if (rest.starts_with("<")) {
            end = after_next_greater_than(scanner, depth, position);
        } else if (rest.starts_with("{")) {
            if (rest.starts_with("{{<") || rest.starts_with("{{%")) {
                end = after_next_double_closing_brace(scanner, depth, position);
            }
            if (!end) {
                end = matching_brace_at(scanner, position);
            }
        } else if (rest.starts_with("\\") && alphabetic_at(text, position + 1)) {
            end = latex_command_span_at(scanner, position);
        }
    }
    if (cache != nullptr) {
        cache->memo.remember(kAtomMemo, position, end);
    }
    return end;
}

} // namespace tovrin
