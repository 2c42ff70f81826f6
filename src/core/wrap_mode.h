// The wrap mode of Markdown prose: how paragraphs are laid out, parsed from
// the one text grammar shared by the command line, the configuration file,
// front matter and fmt: directives.
#pragma once

#include "core/expected.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

enum class WrapKind : std::uint64_t {
    None = 0,           // prose keeps the line breaks of the source
    Paragraph = 1,      // every paragraph on one line
    Sentence = 2,       // every sentence on a new line, not filled
    Column = 3,         // filled greedily up to `width` characters
    SentenceColumn = 4, // every sentence on a new line, filled up to `width`
};

struct WrapMode {
    WrapKind kind = WrapKind::Column;
    std::uint64_t width = 72; // meaningful for Column and SentenceColumn only
};

// Kinds equal and, for the two column kinds, widths equal.
bool wrap_modes_equal(const WrapMode& a, const WrapMode& b);
inline bool operator==(const WrapMode& a, const WrapMode& b) {
    return wrap_modes_equal(a, b);
}

inline constexpr std::string_view kWrapModeError =
    "wrap must be none, paragraph, sentence, a positive integer, or sentence:<positive integer>";

// "none", "paragraph", "sentence", a positive decimal (one leading "+"
// allowed) or "sentence:" and such a number; anything else gives
// kWrapModeError. The text is neither trimmed nor case-folded.
Expected<WrapMode, std::string> parse_wrap_mode(std::string_view text);

// The width of a column kind, 72 for the others.
std::uint64_t wrap_column_of(const WrapMode& mode);

// The mode for text written indent columns further right: column kinds get
// max(width - indent, 1), the others are unchanged.
WrapMode wrap_mode_for_indent(const WrapMode& mode, std::uint64_t indent);

} // namespace tovrin
