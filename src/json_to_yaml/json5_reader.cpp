// Reads a JSON5 text into a Json5Document: pre-scan, tokenizer, token pass,
// sign move and keyword keys, parser, then the conversion of the syntax tree
// with its comment runs into comment lines.
#include "json_to_yaml/json5_reader.h"

#include "core/internal_error.h"
#include "core/utf8.h"
#include "json_to_yaml/json5_comments.h"
#include "json_to_yaml/json5_decode.h"
#include "json_to_yaml/json5_numbers.h"
#include "json_to_yaml/json5_parser.h"
#include "json_to_yaml/json5_prescan.h"
#include "json_to_yaml/json5_tokenizer.h"
#include "json_to_yaml/message_text.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace tovrin {

namespace {

// Turns JSON5 text into a value tree with comment lines, in two phases. The first scans,
// tokenizes, checks and rearranges the tokens and parses them into a syntax tree, stopping at the
// first error. The second walks that tree by index, decoding keys, strings and numbers and
// collecting the comments found in the trivia around each item. The tree holds token indices and
// not text, so the tokens, the tree and the text they index have to stay together and unchanged
// while nodes are read.
bool is_sign(Json5TokenKind kind) {
    return kind == Json5TokenKind::Plus || kind == Json5TokenKind::Minus;
}

// The token pass; block comment tokens run through their "*/".
Json5TokenPass run_token_pass(std::string_view text, const std::vector<Json5Token>& tokens) {
    Json5TokenPass pass;
    for (const Json5Token& token : tokens) {
        if (token.kind == Json5TokenKind::BlockComment) {
            internal_check(token.end - token.start >= 4 && text.substr(token.end - 2, 2) == "*/",
                           "JSON5 block comment tokens cover their closing delimiter");
        }
        pass.take(token);
        if (pass.error) {
            break;
        }
    }
    return pass;
}

// Moves every sign that trivia follows behind that trivia, so that it stands
// directly before its number and the trivia counts as the run before it.
void move_signs_past_trivia(std::vector<Json5Token>& tokens) {
    std::size_t i = 0;
    while (i < tokens.size()) {
        if (!is_sign(tokens[i].kind) || i + 1 >= tokens.size() ||
            !is_json5_trivia(tokens[i + 1].kind)) {
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        while (next < tokens.size() && is_json5_trivia(tokens[next].kind)) {
            ++next;
        }
        // Rotating left by one puts the sign last in the range and keeps the trivia in order:
        // minus, comment, 1 becomes comment, minus, 1. Tokens keep their own offsets, so their
        // starts no longer ascend through the list.
        std::rotate(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                    tokens.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    tokens.begin() + static_cast<std::ptrdiff_t>(next));
        // The token at next can be skipped unexamined: it is not trivia, and the token pass has
        // already refused a sign there.
        i = next + 1;
    }
}

// true, false, null, Infinity and NaN directly before a colon are keys.
void turn_keyword_keys_into_names(std::vector<Json5Token>& tokens) {
    bool colon_follows = false;
    for (std::size_t i = tokens.size(); i-- > 0;) {
        Json5Token& token = tokens[i];
        if (is_json5_trivia(token.kind)) {
            continue;
        }
        if (colon_follows && is_json5_keyword(token.kind)) {
            token.kind = Json5TokenKind::Name;
        }
        colon_follows = token.kind == Json5TokenKind::Colon;
    }
}

} // namespace

// The stages run in a fixed order, each on the result of the one before. Offsets in errors from
// the tokenizer, the token pass and the parser refer to the text with replacements, so they are
// mapped back; the pre-scan's error already refers to the input.
Expected<Json5Syntax, Diagnostic> read_json5_syntax(std::string_view input) {
    internal_check(is_valid_utf8(input), "JSON5 input is valid UTF-8");
    Expected<std::vector<Json5Replacement>, Diagnostic> prescanned = prescan_json5(input);
    if (!prescanned) {
        return unexpected(std::move(prescanned.error()));
    }
    Json5Syntax syntax;
    syntax.replacements = std::move(*prescanned);
    const std::vector<Json5Replacement>& replacements = syntax.replacements;
    if (!replacements.empty()) {
        syntax.replaced = apply_json5_replacements(input, replacements);
    }
    // Taken only once the replacements and the replaced text are in place, since both decide what
    // it returns. The view may point into syntax.replaced, so it must not be used after syntax is
    // moved out; later readers ask syntax.text again.
    const std::string_view text = syntax.text(input);

    Expected<std::vector<Json5Token>, Json5SyntaxError> tokenized = tokenize_json5(text);
    if (!tokenized) {
        return unexpected(json5_error_owned(input, replacements, tokenized.error().offset,
                                            std::move(tokenized.error().message)));
    }
    syntax.tokens = std::move(*tokenized);
    std::vector<Json5Token>& tokens = syntax.tokens;

    const Json5TokenPass pass = run_token_pass(text, tokens);
    if (pass.error) {
        return unexpected(
            json5_error_mapped(input, replacements, pass.error->offset, pass.error->message));
    }
    syntax.has_comments = pass.has_comments;
    // Has to follow the token pass, which refuses one sign after another, and precede the parser,
    // which wants a sign directly before its number.
    move_signs_past_trivia(tokens);
    turn_keyword_keys_into_names(tokens);
    // The token list is kept as long as the tree, so spare capacity is released. After parsing, no
    // token may be added, removed or moved, or the tree's indices would point at the wrong ones.
    tokens.shrink_to_fit();

    Expected<Json5Ast, Json5SyntaxError> parsed = parse_json5_tokens(text, tokens, replacements);
    if (!parsed) {
        return unexpected(json5_error_owned(input, replacements, parsed.error().offset,
                                            std::move(parsed.error().message)));
    }
    syntax.ast = std::move(*parsed);
    return syntax;
}

// Nothing is copied: the members are views and references into input and syntax, so syntax must
// also not be moved or changed while the reader is in use.
Json5NodeReader::Json5NodeReader(std::string_view input, const Json5Syntax& syntax)
    : input_(input), text_(syntax.text(input)), tokens_(syntax.tokens),
      replacements_(syntax.replacements), ast_(syntax.ast) {}

// Appends without clearing, so calls made in source order gather several runs into one list. A run
// that is empty or begins at the end of the tokens adds nothing.
void Json5NodeReader::run_lines(const Json5Run& run, std::vector<std::string>& lines) const {
    for (std::size_t i = run.begin; i < tokens_.size() && is_json5_trivia(tokens_[i].kind); ++i) {
        split_comment_lines(json5_token_text(text_, tokens_[i]), lines);
    }
}

// Gives run.begin itself for an empty run, and the number of tokens when the run reaches the end,
// so callers check the bound before indexing.
std::size_t Json5NodeReader::past_run(const Json5Run& run) const {
    std::size_t end = run.begin;
    while (end < tokens_.size() && is_json5_trivia(tokens_[end].kind)) {
        ++end;
    }
    return end;
}

void Json5NodeReader::leading_lines(const Json5AstNode& container, std::size_t item,
                                    std::vector<std::string>& lines) const {
    if (item == 0) {
        run_lines(Json5Run{container.token + 1}, lines);
        return;
    }
    // After the previous item's value and its trivia stands its comma, if it
    // has one, or the closing bracket.
    const Json5AstItem& before = ast_.items[container.first_item + item - 1];
    const std::size_t next = past_run(before.after_value);
    // Without this test a closing bracket would be stepped over like a comma, and comments behind
    // the container would be taken as its own.
    if (next < tokens_.size() && tokens_[next].kind == Json5TokenKind::Comma) {
        run_lines(Json5Run{next + 1}, lines);
    }
}

void Json5NodeReader::key_lines(const Json5AstItem& member, std::vector<std::string>& lines) const {
    const Json5Run after_key{member.key_token + 1};
    run_lines(after_key, lines);
    run_lines(Json5Run{past_run(after_key) + 1}, lines); // after the colon
}

void Json5NodeReader::inner_lines(const Json5AstNode& container,
                                  std::vector<std::string>& lines) const {
    // Using the count as the index asks for the place after the last comma; for an empty container
    // it is 0, the run after the opening bracket.
    leading_lines(container, container.item_count, lines);
}

bool Json5NodeReader::fail(const Json5SyntaxError& syntax_error) {
    // Returns false so that callers can report and leave in one statement; the offset that comes
    // in refers to the tokenizer's text.
    error = json5_error_mapped(input_, replacements_, syntax_error.offset, syntax_error.message);
    return false;
}

std::string Json5NodeReader::number_text(const Json5AstNode& node, std::string_view written) {
    std::string text;
    switch (node.kind) {
    case Json5AstKind::Infinity:
        text = ".inf";
        break;
    case Json5AstKind::NaN:
        text = ".nan";
        break;
    case Json5AstKind::Hexadecimal:
        text = normalize_json5_hexadecimal(written);
        break;
    default:
        text = normalize_json5_decimal(written);
        break;
    }
    // The written text has no sign, as the sign is a token of its own. A plus is dropped, and so
    // is a minus before NaN; -Infinity becomes -.inf.
    if (node.sign != Json5TokenKind::Minus || node.kind == Json5AstKind::NaN) {
        return text;
    }
    if (node.kind == Json5AstKind::Hexadecimal) {
        return negative_hex_to_decimal(text);
    }
    return "-" + text;
}

// Fills only the fields that belong to the node's kind, so out should be a fresh value. It
// recurses through arrays and objects, no deeper than the nesting limit of the token pass. After a
// failure out may be partly filled.
bool Json5NodeReader::convert(std::size_t index, Json5Value& out) {
    const Json5AstNode& node = ast_.nodes[index];
    const Json5Token& token = tokens_[node.token];
    const std::string_view written = json5_token_text(text_, token);
    switch (node.kind) {
    case Json5AstKind::Null:
        out.kind = Json5Kind::Null;
        return true;
    case Json5AstKind::Boolean:
        out.kind = Json5Kind::Bool;
        out.boolean = token.kind == Json5TokenKind::True;
        return true;
    case Json5AstKind::Infinity:
    case Json5AstKind::NaN:
    case Json5AstKind::Hexadecimal:
    case Json5AstKind::Integer:
    case Json5AstKind::Float:
    case Json5AstKind::Exponent:
        out.kind = Json5Kind::Number;
        out.text = number_text(node, written);
        return true;
    case Json5AstKind::DoubleQuotedString:
    case Json5AstKind::SingleQuotedString: {
        // The quotes are cut off, and the offset of the first character between them is passed
        // along so that an error inside the string gets its true position. An empty string, two
        // quotes long, gives an empty view.
        Expected<std::string, Json5SyntaxError> decoded =
            decode_json5_string(written.substr(1, written.size() - 2), token.start + 1);
        if (!decoded) {
            return fail(decoded.error());
        }
        out.kind = Json5Kind::String;
        out.text = std::move(*decoded);
        return true;
    }
    case Json5AstKind::Array:
        return convert_array(node, out);
    case Json5AstKind::Object:
        return convert_object(node, out);
    }
    return true;
}

bool Json5NodeReader::read_key(const Json5AstItem& item, std::string& key) {
    Expected<std::string, Json5SyntaxError> decoded =
        decode_json5_key(text_, tokens_[item.key_token]);
    if (!decoded) {
        return fail(decoded.error());
    }
    key = std::move(*decoded);
    return true;
}

bool Json5NodeReader::note_key(std::unordered_set<std::string_view>& seen, std::string_view key,
                               const Json5AstItem& item) {
    // Keys are compared decoded, so a and "a" in one object are duplicates. The error points at
    // the later key.
    if (seen.insert(key).second) {
        return true;
    }
    return fail(Json5SyntaxError{"duplicate key in JSON object: " + message_text(key),
                                 tokens_[item.key_token].start});
}

bool Json5NodeReader::convert_array(const Json5AstNode& node, Json5Value& out) {
    out.kind = Json5Kind::Array;
    out.elements.reserve(node.item_count);
    for (std::size_t i = 0; i < node.item_count; ++i) {
        const Json5AstItem& item = ast_.items[node.first_item + i];
        Json5Element& element = out.elements.emplace_back();
        if (!convert(item.value, element.value)) {
            return false;
        }
        leading_lines(node, i, element.leading_lines);
        run_lines(item.after_value, element.trailing_lines);
    }
    inner_lines(node, out.inner_lines);
    return true;
}

bool Json5NodeReader::convert_object(const Json5AstNode& node, Json5Value& out) {
    out.kind = Json5Kind::Object;
    out.members.reserve(node.item_count);
    // Views into the members' keys, which stay put: the vector was reserved
    // to its final size.
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < node.item_count; ++i) {
        const Json5AstItem& item = ast_.items[node.first_item + i];
        Json5Member& member = out.members.emplace_back();
        // The order matters: the key must be decoded into the member before a view of it is
        // stored, and a duplicate is refused before its value is read. The key must not be changed
        // afterwards, since the set still looks at its characters.
        if (!read_key(item, member.key) || !note_key(seen, member.key, item) ||
            !convert(item.value, member.value)) {
            return false;
        }
        leading_lines(node, i, member.leading_lines);
        // Added after the lines before the key, so leading_lines stays in source order: before the
        // key, then between key and colon, then between colon and value.
        key_lines(item, member.leading_lines);
        run_lines(item.after_value, member.trailing_lines);
    }
    inner_lines(node, out.inner_lines);
    return true;
}

Expected<Json5ReadResult, Diagnostic> parse_json5_document(std::string_view input) {
    Expected<Json5Syntax, Diagnostic> syntax = read_json5_syntax(input);
    if (!syntax) {
        return unexpected(std::move(syntax.error()));
    }
    // The reader borrows the local syntax, which therefore stays in place until the last run has
    // been read below.
    Json5NodeReader reader(input, *syntax);
    Json5ReadResult result;
    result.has_comments = syntax->has_comments;
    Json5Document& document = result.document;
    if (!reader.convert(syntax->ast.root, document.root)) {
        // The error is set here, because every false that convert returns comes from fail,
        // directly or through a nested value.
        return unexpected(std::move(*reader.error));
    }
    // Comments outside the root value belong to no item, so they go to the document itself.
    reader.run_lines(syntax->ast.before, document.leading_lines);
    reader.run_lines(syntax->ast.after, document.trailing_lines);
    return result;
}

} // namespace tovrin
