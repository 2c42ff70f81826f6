// The YAML line scanner: one cheap pass over the lines of a region that
// records, per line, where its content lies, its indentation and kind, the
// structural indicators and the tag, anchor and alias tokens it holds, and
// where its value starts and of what kind it is; it also finds the first line
// indented with a TAB. Callers use it to ask whether a region holds a `fmt:`
// directive comment outside block scalar bodies without parsing the region.
#pragma once

#include "core/source.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrin {

// Kinds of structural tokens; each token is one byte long.
enum class YamlStructuralTokenKind : std::uint8_t {
    Dash = 0,          // "-" at the first content position, then a blank or the end
    Colon = 1,         // ":" outside quotes
    OpenBracket = 2,   // "["
    CloseBracket = 3,  // "]"
    OpenBrace = 4,     // "{"
    CloseBrace = 5,    // "}"
    Comma = 6,         // ","
    Question = 7,      // "?" at the first content position, then a blank or the end
    BlockIndicator = 8 // "|" or ">" at a value start position
};

// Kinds of property tokens; each token spans its whole text.
enum class YamlPropertyTokenKind : std::uint8_t {
    Tag = 0,
    Anchor = 1,
    Alias = 2,
};

// One recognised character or token, by zero-based source offsets. The kind
// is a YamlStructuralTokenKind or a YamlPropertyTokenKind, by the list that
// holds the token.
struct YamlScanToken {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint8_t kind = 0;

    friend bool operator==(const YamlScanToken&, const YamlScanToken&) = default;
};

enum class YamlValueKind : std::uint8_t {
    Plain = 0,
    SingleQuoted = 1,
    DoubleQuoted = 2,
    BlockScalarHeader = 3,
    None = 255,
};

enum class YamlLineKind : std::uint8_t {
    Blank = 0,
    Comment = 1,
    Directive = 2, // a `fmt:` comment, or a %YAML or %TAG line
    DocumentMarker = 3,
    Content = 4,
};

// One line of a region. Offsets are zero-based source offsets.
struct YamlLineScan {
    std::vector<YamlScanToken> structural_tokens; // in line order
    std::vector<YamlScanToken> property_tokens;   // in line order
    std::uint64_t value_start = 0;                // meaningful unless the value kind is None
    std::uint64_t value_end = 0;
    YamlValueKind value_kind = YamlValueKind::None;
    std::uint64_t line_index = 0;
    std::uint64_t line_start = 0;
    std::uint64_t line_end = 0; // terminator included
    std::uint64_t content_start = 0;
    std::uint64_t content_end = 0;
    // Spaces at the start of the content, after a byte-order mark (which is
    // not counted).
    std::uint64_t indentation = 0;
    NewlineStyle newline = NewlineStyle::None;
    YamlLineKind line_kind = YamlLineKind::Blank;
};

struct YamlLineScanResult {
    bool tab_found = false;
    std::uint64_t tab_line = 0;      // the first line whose spaces are followed by a TAB
    std::uint64_t tab_column = 0;    // the TAB's offset in that line's content
    std::vector<YamlLineScan> scans; // one per line of the range, in order
    std::uint64_t region_start = 0;
    std::uint64_t region_end = 0;
    std::uint64_t first_line = 0;
    std::uint64_t end_line = 0; // one past the last line scanned
    std::uint64_t source_scans = 1;
    std::uint64_t scanned_lines = 0;
};

// Scans every line that overlaps the zero-based byte range of the region: from
// the first line ending after its start to the last line starting before its
// end.
YamlLineScanResult scan_yaml_lines(const Source& source, std::uint64_t region_start,
                                   std::uint64_t region_end);

// True when the position starts a value of the line: it is the first content
// position, or the first non-blank position after a "-" or "?" standing
// there, or only ASCII blanks lie between it and a ":" before it.
bool is_value_start_position(std::string_view line, std::size_t first_position,
                             std::size_t position);

// The first offset after the start whose byte is an ASCII blank or one of
// "#", ",", ":", "[", "]", "{", "}"; the text's length when there is none.
std::size_t plain_token_end(std::string_view text, std::size_t start);

// True when a `fmt:` directive comment stands on a line of the scans that is
// not part of a block scalar body.
bool has_fmt_directive_comment(std::string_view text, const std::vector<YamlLineScan>& scans);

} // namespace tovrin
