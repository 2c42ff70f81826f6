// Random byte mutations of YAML scalar texts through the property splitter,
// the quoted-scalar decoder, the core-tag check and the typing and quoting
// rules. Beyond "no crash and no read outside the text" (the sanitizers watch
// that), each text is checked against properties that tie the functions
// together: quoting round-trips through decoding, re-styling keeps the value,
// and the one-pass width of a quoted scalar equals the text re-styling writes.
// The seed is fixed so that a failure reproduces.
#include "core/utf8.h"
#include "core/yaml/plan/typing.h"
#include "core/yaml/read/properties.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_scalar_text_fuzz_test {
namespace {

const char* const kSeeds[] = {
    "plain value",
    "'it''s'",
    "\"a\\tb\\x41\\u00e9\\U0001F600\\\\\\\"\\/\"",
    "!!int '12'",
    "&anchor !!str value",
    "!!float 1_0.5e-3",
    "!!bool True",
    "!!null ~",
    "\"multi\\\n   line\"",
    "'two\nlines'",
    "-0x1_F",
    "-.inf",
    "1e999",
    "a,b: c # comment",
    "- item",
    "? key",
    "[a, {b: c}]",
    "caf\u00e9\u00a0\u0085\ufeff\u2028",
    "\"\\0\\a\\b\\e\\f\\n\\r\\v\"",
    "''",
    "\"\"",
};

// Pieces that mutations insert: the characters the rules care about.
const char* const kPieces[] = {
    "'",      "\"",     "\\",         "!",   "&",   " ",    "\t",     "\n",  "\r",     ":",
    "#",      "-",      "?",          ",",   "[",   "}",    "x",      "u",   "U",      "0",
    "F",      "_",      ".",          "e",   "~",   "\x7F", "\x01",   "\v",  "\u00a0", "\u0085",
    "\ufeff", "\u2028", "\U0001F600", "\\x", "\\u", "''",   "!!str ", "&a ", "true",   "null",
};

std::string mutate(std::string text, std::mt19937& random) {
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        switch (random() % 5) {
        case 0: // insert a piece
            text.insert(at, kPieces[random() % std::size(kPieces)]);
            break;
        case 1: // delete a few bytes
            if (at < text.size()) {
                text.erase(at, 1 + random() % 3);
            }
            break;
        case 2: // overwrite one byte with any byte
            if (at < text.size()) {
                text[at] = static_cast<char>(random() % 256);
            }
            break;
        case 3: // duplicate a stretch
            if (at < text.size()) {
                const std::size_t length = 1 + random() % (text.size() - at);
                text.insert(at, text.substr(at, length));
            }
            break;
        default: // wrap in quotes
            text = (random() % 2 == 0 ? "'" : "\"") + text + (random() % 2 == 0 ? "'" : "\"");
            break;
        }
    }
    // Inputs are always valid UTF-8 by the time they reach these functions.
    return lossy_utf8(text);
}

std::string_view trim_blanks(std::string_view text) {
    const auto blank = [](char c) {
        return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void check_properties(const std::string& text) {
    const NodeProperties p = split_node_properties(text, 0, text.size());
    ASSERT_LE(p.content.start, p.content.end) << text;
    ASSERT_LE(p.content.end, text.size()) << text;
    if (p.tag) {
        ASSERT_EQ(text[p.tag->start], '!') << text;
        ASSERT_LE(p.tag->end, p.content.start) << text;
    }
    if (p.anchor) {
        ASSERT_EQ(text[p.anchor->start], '&') << text;
        ASSERT_LE(p.anchor->end, p.content.start) << text;
    }
    // The content slices on character boundaries.
    ASSERT_TRUE(is_valid_utf8(
        std::string_view(text).substr(p.content.start, p.content.end - p.content.start)))
        << text;
}

void check_decoding(const std::string& text) {
    const auto lenient = decode_quoted_scalar(text, QuotedScalarMode::Lenient);
    const auto strict = decode_quoted_scalar(text, QuotedScalarMode::StrictSingleQuoted);
    if (strict) {
        ASSERT_EQ(lenient, strict) << text;
    }
    if (lenient) {
        ASSERT_TRUE(is_valid_utf8(*lenient)) << text;
    }
    if (const auto inner = quoted_inner_text(text)) {
        ASSERT_EQ(lenient, std::string(*inner)) << text;
    }
}

// Any text, quoted by the formatter, reads back as itself.
void check_quoting(const std::string& text) {
    for (const bool prefer_single : {false, true}) {
        const std::string quoted = quote_scalar_text(text, prefer_single);
        ASSERT_EQ(decode_quoted_scalar(quoted, QuotedScalarMode::StrictSingleQuoted), text)
            << quoted;
        const auto scan = scan_quoted_scalar(quoted, true);
        ASSERT_TRUE(scan.has_value()) << quoted;
        ASSERT_EQ(scan->char_count, count_utf8_chars(text)) << quoted;
    }
    ASSERT_EQ(decode_quoted_scalar(escape_double_quoted(text), QuotedScalarMode::Lenient), text);
}

// Re-styling keeps the value, and the one-pass analysis measures exactly the
// text that re-styling writes. Both are asked only about one-line scalars.
void check_restyling(const std::string& quoted) {
    if (quoted.find_first_of("\r\n") != std::string::npos) {
        ASSERT_FALSE(restyle_quoted_text(quoted, false).has_value()) << quoted;
        return;
    }
    for (const bool flow : {false, true}) {
        const auto restyled = restyle_quoted_text(quoted, flow);
        const auto scan = scan_quoted_scalar(quoted, flow);
        ASSERT_EQ(restyled.has_value(), scan.has_value()) << quoted;
        if (!restyled) {
            continue;
        }
        const auto value = decode_quoted_scalar(quoted, QuotedScalarMode::Lenient);
        ASSERT_TRUE(value.has_value()) << quoted;
        if (!restyled->empty() && (restyled->front() == '\'' || restyled->front() == '"')) {
            ASSERT_EQ(decode_quoted_scalar(*restyled, QuotedScalarMode::Lenient), value) << quoted;
        } else {
            ASSERT_EQ(*restyled, *value) << quoted;
            ASSERT_TRUE(keeps_plain_meaning(*restyled, flow)) << quoted;
        }
        const auto width = decide_plain_scan(*scan, quoted.front() == '\'');
        if (width) {
            ASSERT_EQ(*width, count_utf8_chars(*restyled)) << quoted << " flow " << flow;
        }
    }
}

void check_typing(const std::string& text) {
    const PlainScalarType type = classify_plain_scalar(text);
    // "!!float" takes every float and every decimal integer of the schema.
    const bool decimal_int = check_core_tag(text, "!!int") == YamlCoreType::Int;
    if (parse_float_text(text) || (type == PlainScalarType::Int && decimal_int)) {
        ASSERT_EQ(check_core_tag(text, "!!float"), YamlCoreType::Float) << text;
    }
    if (plain_safe_in_flow(text)) {
        ASSERT_TRUE(plain_safe_in_block(text)) << text;
    }
    for (const bool flow : {false, true}) {
        if (keeps_plain_meaning(text, flow)) {
            ASSERT_EQ(type, PlainScalarType::String) << text;
        }
    }
    const std::string_view trimmed = trim_blanks(text);
    if (trimmed.empty() || (trimmed.front() != '\'' && trimmed.front() != '"')) {
        ASSERT_EQ(check_core_tag(text, std::nullopt),
                  yaml_core_type_of(classify_plain_scalar(trimmed)))
            << text;
    }
    for (const char* tag : {"!!str", "!!int", "!!bool", "!!null", "!!float", "!x"}) {
        (void)check_core_tag(text, std::string_view(tag));
    }
    (void)is_single_printable_line(text);
    (void)has_non_printable_char(text);
    (void)quoted_plain_class(text, false);
}

TEST(ScalarTextFuzz, MutatedTextsKeepTheRulesConsistent) {
    std::mt19937 random(20240611);
    constexpr int kRounds = 2500;
    int checked = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const char* seed : kSeeds) {
            const std::string text = mutate(seed, random);
            ASSERT_NO_FATAL_FAILURE(check_properties(text));
            ASSERT_NO_FATAL_FAILURE(check_decoding(text));
            ASSERT_NO_FATAL_FAILURE(check_quoting(text));
            ASSERT_NO_FATAL_FAILURE(check_restyling(text));
            ASSERT_NO_FATAL_FAILURE(check_typing(text));
            ++checked;
        }
    }
    EXPECT_EQ(checked, kRounds * static_cast<int>(std::size(kSeeds)));
}

} // namespace
} // namespace core_yaml_scalar_text_fuzz_test
} // namespace tovrin
