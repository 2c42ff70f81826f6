// One pass over the lines (and, for R, over the text) of a host file that
// records where each kind of closing delimiter begins a line or occurs.
#include "core/host/closing_lines.h"

#include "core/unicode.h"

#include <algorithm>

namespace tovrin {
namespace {

// A bracket's position in this string, 0 to 3, is its number in a raw closer key, where it gets
// two bits; a fifth character would spill into the dash count.
constexpr std::string_view kClosingBrackets = ")]}|";

// The key of the R raw closer that starts at `position`: a closing bracket,
// a run of dashes and a quote. The dash run is taken whole, so at most one
// closer starts at any offset.
std::optional<std::uint64_t> raw_closer_key_at(std::string_view text, std::size_t position) {
    if (position >= text.size()) {
        return std::nullopt;
    }
    const std::size_t bracket = kClosingBrackets.find(text[position]);
    if (bracket == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t quote = position + 1;
    while (quote < text.size() && text[quote] == '-') {
        ++quote;
    }
    if (quote >= text.size() || (text[quote] != '"' && text[quote] != '\'')) {
        return std::nullopt;
    }
    // Bit 0 is the quote, bits 1 and 2 the bracket and the rest the dash count, so different
    // closers get different keys. For example ]--' has two dashes, bracket 1 and a single quote:
    // 16 + 2 + 1 = 19.
    const std::uint64_t dashes = quote - position - 1;
    const std::uint64_t quote_bit = text[quote] == '\'' ? 1 : 0;
    return (dashes << 3) | (static_cast<std::uint64_t>(bracket) << 1) | quote_bit;
}

// The key of a delimiter that is exactly one raw closer.
std::optional<std::uint64_t> raw_closer_key(std::string_view delimiter) {
    const auto key = raw_closer_key_at(delimiter, 0);
    // The dash count plus two, for the bracket and the quote, is the closer's full length, so a
    // delimiter with text after its closer is refused. The key of )--" is 16, and 2 + 2 matches
    // its 4 bytes.
    if (!key || ((*key >> 3) + 2) != delimiter.size()) {
        return std::nullopt;
    }
    return key;
}

void fill_next(std::vector<std::uint32_t>& next, const std::vector<bool>& begins) {
    const auto count = static_cast<std::uint32_t>(begins.size());
    next.assign(begins.size(), count);
    std::uint32_t following = count;
    for (std::uint32_t line = count; line-- > 0;) {
        next[line] = following;
        if (begins[line]) {
            following = line;
        }
    }
}

std::optional<std::size_t> first_after(const std::vector<std::uint32_t>& ascending,
                                       std::size_t after, std::size_t limit) {
    const auto found = std::upper_bound(ascending.begin(), ascending.end(), after);
    if (found == ascending.end() || *found >= limit) {
        return std::nullopt;
    }
    return *found;
}

} // namespace

ClosingLineIndex index_closing_lines(const Source& source, HostLanguage host) {
    ClosingLineIndex index;
    const std::size_t count = source.lines.size();
    std::vector<bool> triple_double(count);
    std::vector<bool> triple_single(count);
    std::vector<bool> single_double(count);
    std::vector<bool> single_single(count);
    for (std::size_t line = 0; line < count; ++line) {
        const std::string_view content = trim_unicode_white_space_start(line_content(source, line));
        // The flags overlap: a line that begins with three double quotes is also marked as
        // beginning with one, so a search for a lone quote can stop at a triple one.
        triple_double[line] = content.starts_with("\"\"\"");
        triple_single[line] = content.starts_with("'''");
        single_double[line] = content.starts_with('"');
        single_single[line] = content.starts_with('\'');
        if (host != HostLanguage::R) {
            continue;
        }
        if (const auto key = raw_closer_key_at(content, 0)) {
            // Lines are visited in rising order, which keeps each list sorted for the binary
            // search in first_after.
            index.raw_closer_lines[*key].push_back(static_cast<std::uint32_t>(line));
        }
        const std::string_view trimmed = trim_unicode_white_space_end(content);
        if (trimmed.size() >= 2 && trimmed.front() == ')' && trimmed.back() == '"') {
            index.loose_closer_lines[trimmed].push_back(static_cast<std::uint32_t>(line));
            index.loose_closer_lengths.insert(trimmed.size());
        }
    }
    fill_next(index.next_triple_double, triple_double);
    fill_next(index.next_triple_single, triple_single);
    fill_next(index.next_double, single_double);
    fill_next(index.next_single, single_single);
    if (host == HostLanguage::R) {
        const std::string_view text = source.text;
        // The search resumes one past each bracket, so every bracket is tested and offsets are
        // stored in rising order. In ))" the first bracket fails and the second is recorded.
        for (std::size_t position = text.find_first_of(kClosingBrackets);
             position != std::string_view::npos;
             position = text.find_first_of(kClosingBrackets, position + 1)) {
            if (const auto key = raw_closer_key_at(text, position)) {
                index.raw_closer_offsets[*key].push_back(static_cast<std::uint32_t>(position));
            }
        }
    }
    return index;
}

// The four quote delimiters read their answer straight from the per-line tables. Anything else
// must be exactly one raw closer and goes through the keyed lists, which stay empty for a Python
// file.
std::optional<std::size_t> next_line_beginning_with(const ClosingLineIndex& index,
                                                    std::string_view delimiter,
                                                    std::size_t after_line,
                                                    std::size_t line_limit) {
    const std::vector<std::uint32_t>* next = nullptr;
    if (delimiter == "\"\"\"") {
        next = &index.next_triple_double;
    } else if (delimiter == "'''") {
        next = &index.next_triple_single;
    } else if (delimiter == "\"") {
        next = &index.next_double;
    } else if (delimiter == "'") {
        next = &index.next_single;
    }
    if (next != nullptr) {
        if (after_line >= next->size()) {
            return std::nullopt;
        }
        const std::size_t line = (*next)[after_line];
        // The second test catches the line count stored for none, even when line_limit is larger
        // than the number of lines.
        if (line >= line_limit || line >= next->size()) {
            return std::nullopt;
        }
        return line;
    }
    const auto key = raw_closer_key(delimiter);
    if (!key) {
        return std::nullopt;
    }
    const auto lines = index.raw_closer_lines.find(*key);
    if (lines == index.raw_closer_lines.end()) {
        return std::nullopt;
    }
    return first_after(lines->second, after_line, line_limit);
}

std::optional<std::size_t> next_raw_closer_offset(const ClosingLineIndex& index,
                                                  std::string_view delimiter, std::size_t from,
                                                  std::size_t before) {
    const auto key = raw_closer_key(delimiter);
    if (!key) {
        return std::nullopt;
    }
    const auto offsets = index.raw_closer_offsets.find(*key);
    if (offsets == index.raw_closer_offsets.end()) {
        return std::nullopt;
    }
    // A closer that starts exactly at `from` counts here, unlike in the line searches, which begin
    // past after_line.
    const auto found = std::lower_bound(offsets->second.begin(), offsets->second.end(), from);
    if (found == offsets->second.end() || *found >= before) {
        return std::nullopt;
    }
    return *found;
}

std::optional<std::size_t> next_line_equal_to(const ClosingLineIndex& index, std::string_view text,
                                              std::size_t after_line, std::size_t line_limit) {
    // A text whose length was never recorded cannot be a key, so it is turned away before its
    // bytes are hashed.
    if (!index.loose_closer_lengths.contains(text.size())) {
        return std::nullopt;
    }
    const auto lines = index.loose_closer_lines.find(text);
    if (lines == index.loose_closer_lines.end()) {
        return std::nullopt;
    }
    return first_after(lines->second, after_line, line_limit);
}

} // namespace tovrin
