// Finders for the string literals of Python and R files: which literal starts
// on a line, whether it may hold Markdown (a candidate, located as opener,
// body and closer) or must only be stepped over, and the small scanners they
// share. The rules are line-oriented: a literal that spans lines is only seen
// when its closing delimiter is the first thing on a later line.
#pragma once

#include "core/host/closing_lines.h"
#include "core/host/host_language.h"
#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

inline constexpr std::string_view kPythonBackslashMessage =
    "non-raw Python Markdown strings must not contain backslashes";
inline constexpr std::string_view kRBackslashMessage =
    "non-raw R Markdown strings must not contain backslashes";

// A string literal that may hold Markdown. All offsets are into the source
// text; opener, body and closer follow each other and together make `string`.
struct HostStringCandidate {
    ByteRange string;
    ByteRange opener; // includes the rest of the opening line when the body starts on the next
    ByteRange body;   // includes the white space before the closer on its line
    ByteRange closer;
    std::optional<std::string_view> backslash_message; // absent for raw literals
    std::uint8_t f_string = 0;                         // 1 for a Python prefix holding "f"

    friend bool operator==(const HostStringCandidate&, const HostStringCandidate&) = default;
};

struct TripleQuote {
    std::size_t position = 0;
    std::string_view quote; // three double or three single quotes

    friend bool operator==(const TripleQuote&, const TripleQuote&) = default;
};

// The first triple quote of one line outside a "#" comment and one-line strings.
std::optional<TripleQuote> find_triple_quote(std::string_view text);

// Where the run of ASCII letters that ends at `position` begins.
std::size_t string_prefix_start(std::string_view text, std::size_t position);

// The ASCII letters directly before the last triple double quote of the text
// (the last triple single quote when there is no triple double quote),
// lower-cased; nothing when the text holds no triple quote.
std::optional<std::string> python_string_prefix(std::string_view text);

// Where the body of a literal starts whose opening delimiter ends at
// `position` on line `line_index`: right there when text follows it on the
// line, else at the start of the next line; nothing for a line without a
// terminator.
std::optional<std::size_t> string_body_start(const Source& source, std::size_t line_index,
                                             std::size_t position);

// The first "#" of one R line that lies outside quoted strings.
std::optional<std::size_t> find_r_comment(std::string_view text);

struct RRawOpener {
    std::string closing;           // closing bracket, the dashes, the quote
    std::size_t literal_start = 0; // the "r" or "R", relative to the text
    std::size_t body_start = 0;    // just after the opening bracket

    friend bool operator==(const RRawOpener&, const RRawOpener&) = default;
};

// The first R raw string opener of one line (r"(", R'--[, ...) before any comment.
std::optional<RRawOpener> parse_r_raw_opener(std::string_view text);

// An R raw literal opening on the line and closed by a later line that begins
// with its closing delimiter.
std::optional<HostStringCandidate> r_raw_string_segment(const Source& source,
                                                        std::size_t line_index,
                                                        std::size_t line_limit,
                                                        const ClosingLineIndex& closers);

// A literal starting on the line that may hold Markdown.
std::optional<HostStringCandidate>
markdown_string_candidate(const Source& source, std::size_t line_index, std::size_t line_limit,
                          HostLanguage host, const ClosingLineIndex& closers);

// A literal starting on the line that is never a candidate and is stepped
// over whole: its range in the source text.
std::optional<ByteRange> skip_string_literal(const Source& source, std::size_t line_index,
                                             std::size_t line_limit, HostLanguage host,
                                             const ClosingLineIndex& closers);

// Whether a string body starting at the offset starts on the opening line,
// right after the delimiter, rather than at the start of a line.
bool body_starts_on_opening_line(std::string_view text, std::uint64_t body_start);

} // namespace tovrin
