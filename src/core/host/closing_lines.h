// An index of the lines that may close a multi-line string literal of a
// Python or R file, built once per text so that looking for the closing line
// of a literal from any opening line costs a lookup instead of a walk to the
// end of the file (a file of unterminated openers stays linear).
#pragma once

#include "core/host/host_language.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tovrin {

// Views into the source text: the index must not outlive its Source.
struct ClosingLineIndex {
    // Per line: the next later line whose content, after leading white space,
    // begins with three double quotes, three single quotes, a double quote or
    // a single quote; the line count when there is none.
    std::vector<std::uint32_t> next_triple_double;
    std::vector<std::uint32_t> next_triple_single;
    std::vector<std::uint32_t> next_double;
    std::vector<std::uint32_t> next_single;
    // R raw closers (a closing bracket, dashes, a quote), keyed by bracket,
    // quote and dash count: the lines that begin with one after white space,
    // and every offset in the text where one occurs, both ascending.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> raw_closer_lines;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> raw_closer_offsets;
    // R lines whose trimmed content begins with ")" and ends with a double
    // quote, by that content, ascending; and the lengths seen.
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> loose_closer_lines;
    std::unordered_set<std::size_t> loose_closer_lengths;
};

ClosingLineIndex index_closing_lines(const Source& source, HostLanguage host);

// The first line after `after_line` and before `line_limit` whose content,
// after leading white space, begins with the delimiter (a quote, a triple
// quote or an R raw closer).
std::optional<std::size_t> next_line_beginning_with(const ClosingLineIndex& index,
                                                    std::string_view delimiter,
                                                    std::size_t after_line, std::size_t line_limit);

// The first offset at or after `from` and before `before` where the R raw
// closer occurs anywhere in the text.
std::optional<std::size_t> next_raw_closer_offset(const ClosingLineIndex& index,
                                                  std::string_view delimiter, std::size_t from,
                                                  std::size_t before);

// The first line after `after_line` and before `line_limit` whose trimmed
// content is exactly the text.
std::optional<std::size_t> next_line_equal_to(const ClosingLineIndex& index, std::string_view text,
                                              std::size_t after_line, std::size_t line_limit);

} // namespace tovrin
