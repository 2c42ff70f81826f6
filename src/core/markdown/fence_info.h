// Readings of the info string of a code-fence opener: the info string itself,
// its cleaned words, the raw-content marker ({=html}) and one normalised
// language name. The forms met in practice are a plain language word, a
// language followed by an attribute block, an attribute block alone, an R
// Markdown or Quarto chunk header ({r, echo=FALSE}), a raw-content marker and
// a MyST code cell ({code-cell} ipython3). Every function is pure and works on
// borrowed text; white space means the Unicode White_Space characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// The info string of a fence opener line (content without terminator): the
// text after the fence run, trimmed. A bare fence gives the empty text; a line
// that is no opener gives nothing. The view points into the line.
std::optional<std::string_view> fence_info(std::string_view line);

// The words of an info string in order, each cleaned: every leading "{",
// then every trailing "}", then every trailing "," removed. A word made only
// of braces or commas gives an empty word. Views into the info string.
std::vector<std::string_view> fence_info_words(std::string_view info);

// Whether the text is an attribute block: "{" first, "}" last.
bool is_block_text(std::string_view text);

// Whether the (already trimmed) text is a raw-content marker such as {=html}:
// braces around an "=" and a name of ASCII letters, digits, "_" and "-".
bool is_raw_attribute(std::string_view text);

// One token as a language name: leading dots removed, cut before the first
// "}" or ",", ASCII lower case, "ipython3" read as "python". Nothing when
// the token is empty there, starts with "#" or holds "=".
std::optional<std::string> normalize_fence_language(std::string_view token);

// The language of an info string, if any: a class in an attribute block wins
// over a bare word in it, a code cell takes the word after its marker, any
// other info takes its first word.
std::optional<std::string> code_fence_language(std::string_view info);

// The text split at runs of white space, without empty words.
std::vector<std::string_view> split_white_space_words(std::string_view text);

// Whether the text holds a white-space character anywhere.
bool contains_white_space(std::string_view text);

} // namespace tovrin
