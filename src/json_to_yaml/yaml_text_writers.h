// Writers of YAML text pieces shared by the JSON-family projections: the
// double-quoted scalar that carries any string exactly, and the "#" comment
// line that can never turn into a live fmt: directive.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrin {

// Appends text (valid UTF-8) as a YAML double-quoted scalar, escaping what a
// YAML reader would otherwise fold, drop or refuse.
void write_double_quoted_scalar(std::string& out, std::string_view text);

// Appends one comment line: indent spaces, "#", and when the text is not
// blank a space and the text trimmed of spaces and tabs, control and
// line-breaking characters escaped, and "[label] " put in front of a text
// that a YAML reader would take for a fmt: directive. Ends with a line feed.
// label is "jsonc" or "json5".
void write_yaml_comment_line(std::string& out, std::string_view text, std::size_t indent,
                             std::string_view label);

// Whether a key that the caller found to be a plain word (no indicator, no
// space) is read back as that string by every YAML reader, so that it may be
// written without quotes: not "true", "false" or "null" in any letter case,
// and none of the words YAML 1.1 readers type (yes, no, on, off, y, n, ...).
// Keys get the same care as values, whose quotes the formatter keeps for
// these words.
bool word_key_reads_as_string(std::string_view key);

// Ends a block mapping key written at `key_start` of out, at `indent` spaces:
// appends ":" after it, or, when the key is too long for an implicit key,
// puts "? " before it and starts the next line with the ":". Either way the
// value follows the ":" as usual.
void close_block_key(std::string& out, std::size_t key_start, std::size_t indent);

} // namespace tovrin
