// Scalar typing, plain safety and quoting. The formatter may write a scalar
// plain, single-quoted or double-quoted and may normalise booleans and nulls,
// but a YAML reader must get the same value afterwards. This module holds the
// rules that guarantee it: the core-schema type of a plain text, the
// normalised boolean and null spellings, whether a text may be written plain
// inside a flow collection or in block context, the choice between single and
// double quotes with the escapes of double-quoted text, the one-pass analysis
// of a quoted scalar that yields its plain or quoted width, and the re-styling
// of a quoted scalar.
//
// "Whitespace" means TAB, LF, FF, CR and space unless Unicode white space is
// named. All texts are valid UTF-8.
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// The core-schema type of a plain text. classify_plain_scalar never answers
// Quoted; is_plain_of_type answers it for a text that starts with a quote.
enum class PlainScalarType : std::uint8_t {
    Quoted = 0,
    Null = 1,
    Bool = 2,
    Int = 3,
    Float = 4,
    String = 255, // none of the other types
};

// The node's core type for a plain type; Quoted and String are both strings.
YamlCoreType yaml_core_type_of(PlainScalarType type);

// The type of a plain text as written (no trimming): null ("", "~", "null",
// "Null", "NULL"), bool (six spellings), int (decimal, or 0b/0o/0x with
// single "_" separators, optional sign), float, or string.
PlainScalarType classify_plain_scalar(std::string_view text);

// A float of the core schema: ".inf" forms with an optional sign, ".nan" forms
// without one, or a decimal number that is not a plain integer.
bool parse_float_text(std::string_view text);

// A decimal-point number without sign: ".5", "1.", "1.5", "1_0.5_0".
bool is_float_digits(std::string_view text);

struct BoolTextMatch {
    bool matches = false;
    std::size_t length = 0; // of the matched spelling, 4 or 5
};

// One of "true", "True", "TRUE", "false", "False", "FALSE".
BoolTextMatch is_bool_text(std::string_view text);

// "true" or "false" for the six boolean spellings.
std::optional<std::string_view> normalize_bool_text(std::string_view text);

// "null" for the empty text and the three null spellings, "~" for "~".
std::optional<std::string_view> null_text(std::string_view text);

// The normalised text of a null- or bool-typed scalar; nothing for other types
// or for a text that does not have the type.
std::optional<std::string_view> core_tag_scalar_text(std::string_view text, YamlCoreType type);

struct CoreTagMatch {
    bool matches = false;
    std::size_t width = 0; // of the normalised text
};

// Whether the text has the null or bool type, with the width of its
// normalised text; other types never match.
CoreTagMatch matches_core_tag(std::string_view text, YamlCoreType type);

// The type of the text trimmed of whitespace, or Quoted when it starts with a
// quote.
PlainScalarType is_plain_of_type(std::string_view text);

// Whether the text, written plain, reads as the same characters inside a flow
// collection, or in block context (where "[", "]", "{", "}" and "," may stand
// after the first character).
bool plain_safe_in_flow(std::string_view text);
bool plain_safe_in_block(std::string_view text);

// The answer of plain_safe_in_block for one scalar's text, kept for the
// writers that try that scalar in turn, so the text is scanned once. A memo
// serves one text only: make one per scalar written.
struct PlainBlockSafetyMemo {
    std::optional<bool> answer;
};
// plain_safe_in_block through the memo when there is one.
bool plain_safe_in_block(std::string_view text, PlainBlockSafetyMemo* memo);

// Whether the text, written plain, stays a string with the same characters in
// the given context.
bool keeps_plain_meaning(std::string_view text, bool flow);

// Whether readers of YAML 1.1 (still the schema of many tools) would give the
// text, written plain, a type other than string: yes/no/on/off and the other
// booleans, "<<" and "=", dates and times, base-60 and other 1.1 numbers.
// Conservative: a few texts such as "1.2.3" count as typed too.
bool typed_by_yaml11_readers(std::string_view text);

// Whether the text of a quoted scalar may be written plain: it keeps its plain
// meaning in the context, and YAML 1.1 readers too would read it as a string,
// so that dropping the quotes changes the value for no reader.
bool quoted_text_may_be_plain(std::string_view text, bool flow);

// The text quoted: double-quoted when it holds a character that only an
// escape can write, otherwise the shorter of the two forms in bytes, single
// quotes winning a tie when preferred.
std::string quote_scalar_text(std::string_view text, bool prefer_single);

// The text double-quoted with the escapes this formatter writes (upper-case
// hex digits).
std::string escape_double_quoted(std::string_view text);

// The text between the quotes when the value needs no unescaping; nothing when
// it does, or when the text is not quoted.
std::optional<std::string_view> quoted_inner_text(std::string_view text);

// The value of "no character yet" in a PlainScan.
inline constexpr char32_t kNoPlainScanChar = 0xFFFFFFFF;

// The running state of the plain-scalar analysis: one pass over a text's
// characters gives its plain safety, whether it could still be a number or a
// keyword, and both quoted lengths.
struct PlainScan {
    // The first characters while they could still spell a number or keyword.
    std::array<char, 16> keyword{};
    std::uint64_t char_count = 0;
    std::uint64_t byte_count = 0; // UTF-8 bytes
    std::uint64_t keyword_length = 0;
    std::uint64_t single_quote_count = 0;
    std::uint64_t double_quoted_length = 2; // bytes, the quotes included
    std::uint64_t double_quoted_width = 2;  // characters, the quotes included
    char32_t first = kNoPlainScanChar;
    char32_t last = kNoPlainScanChar;
    char32_t previous = kNoPlainScanChar; // the character before the one being added
    bool flow = false;
    bool has_space = false;
    bool not_keyword = false; // a character that no number or keyword holds was seen
    bool needs_quotes = false;
    bool keyword_valid = true;
    bool needs_double_quotes = false;
    // The first characters, for the test of texts that YAML 1.1 readers
    // type; a character outside ASCII is stored as 0.
    std::array<char, 6> head{};
    // Every character so far is one that a YAML 1.1 number can hold.
    bool yaml11_number_chars = true;
};

PlainScan new_plain_scan(bool flow);

// Adds one character to the analysis.
void scan_plain_scalar_char(PlainScan& scan, char32_t c);

// The analysis of the decoded characters of a quoted scalar (given with its
// quotes); nothing when the text is not a valid one-line quoted scalar.
std::optional<PlainScan> scan_quoted_scalar(std::string_view text, bool flow);

// The width the analysed text takes when written, plain or in the quoting
// that quote_scalar_text would choose; nothing when the analysis cannot
// decide (the text could be a number or keyword, or is too long to tell), so
// that the caller falls back to choose_flow_scalar_style.
std::optional<std::uint64_t> decide_plain_scan(const PlainScan& scan, bool prefer_single);

// scan_quoted_scalar and decide_plain_scan with single quotes preferred.
std::optional<std::uint64_t> quoted_plain_class(std::string_view text, bool flow);

// The quoted scalar text (quotes included, on one line) written anew: plain
// when its value stays a string with the same characters that way, otherwise
// in the shorter quoting, its own quote style winning a tie. Nothing when the
// text holds a line break or does not decode.
std::optional<std::string> restyle_quoted_text(std::string_view quoted, bool flow);

// restyle_quoted_text for a quoted scalar node of core type string without
// tag, anchor, header line or body; nothing for any other node.
std::optional<std::string> choose_flow_scalar_style(std::string_view source_text,
                                                    const YamlNode& node, bool flow);

// The normalised value behind the scalar node's properties as written: the
// properties, one space and the value, or the value alone without properties.
std::string render_core_scalar_text(std::string_view source_text, const YamlNode& node,
                                    std::string_view normalised);

// Whether the tag span is present and its text is not exactly "!!map".
bool has_non_map_tag(std::string_view source_text, Span tag);

// Whether a collection node has an anchor, or a tag other than its kind's own
// "!!seq" or "!!map". Always false for nodes that are not collections.
bool has_explicit_properties(std::string_view source_text, const YamlNode& node);

// A non-empty text without whitespace at either end, without TAB, LF, CR and
// any other C0 or C1 control or U+007F.
bool is_single_printable_line(std::string_view text);

// The longest text, in bytes, written as an implicit block key ("key: v").
// Readers refuse an implicit key of more than 1,024 characters; as bytes
// never number fewer than characters (in any count readers use), a key of
// at most this many bytes is accepted by all of them. A longer key is
// written with an explicit "? " indicator.
inline constexpr std::size_t kLongestImplicitKey = 1024;

// Whether some character is neither TAB, LF nor printable (CR counts as not
// printable, and so do U+FEFF, which a reader takes for a byte-order mark,
// and the noncharacters U+FFFE and U+FFFF).
bool has_non_printable_char(std::string_view text);

// U+2028 or U+2029: line breaks to a YAML 1.1 reader, so a block body that
// holds one raw does not read back as the same value there.
bool has_unicode_line_separator(std::string_view text);

} // namespace tovrin
