// The lexical layer shared by every fmt: directive reader: the tokenizer, the
// boolean and scope value parsers, and two text helpers used beside them.
#pragma once

#include "core/expected.h"
#include "core/options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

struct DirectiveToken {
    std::string text; // quotes removed and escapes resolved for a quoted token
    bool quoted = false;

    friend bool operator==(const DirectiveToken&, const DirectiveToken&) = default;
};

enum class DirectiveScope : std::uint8_t {
    Next = 0,     // the next element only
    FromHere = 1, // the rest of the region
    File = 2,     // the whole document
};

// The rest of an option token after its key ("wrap=" in "wrap=72"), or
// nothing when the token does not start with the key.
inline std::optional<std::string_view> value_after(std::string_view token, std::string_view key) {
    if (!token.starts_with(key)) {
        return std::nullopt;
    }
    return token.substr(key.size());
}

// Splits the text after "fmt:" into words separated by Unicode white space;
// double-quoted words take backslash escapes.
Expected<std::vector<DirectiveToken>, std::string> tokenize_directive(std::string_view text);

// "1", "yes", "true" / "0", "no", "false"; otherwise "invalid fmt: <name> option".
Expected<bool, std::string> parse_directive_bool(std::string_view value, std::string_view name);

// "next", "from-here", "file"; otherwise "invalid fmt directive scope: <value>".
Expected<DirectiveScope, std::string> parse_directive_scope(std::string_view value);

// Whether the text holds an expression between the pair's open and close
// texts. For "{{" "}}", Quarto shortcodes ("{{<" ... ">}}", "{{%" ... "%}}")
// do not count.
bool contains_template_expression(std::string_view text, const DelimiterPair& pair);

// The text with the prefix removed once from the start of every line that
// begins with it; line endings stay as they were.
std::string strip_line_prefix(std::string_view text, std::string_view prefix);

} // namespace tovrin
