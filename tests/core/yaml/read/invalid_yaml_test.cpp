// Roots of one document that continue the plain scalar before them, or do
// not (then the text is no YAML), judged on the parsed model; a long run of
// such roots, which the judgement reads in one pass; and characters no YAML
// text may hold.
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/invalid_yaml.h"

#include <span>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_invalid_yaml_test {
namespace {

bool invalid(const std::string& text) {
    const Source source = source_from_text(text);
    const auto document = parse_yaml_text(source.text);
    EXPECT_TRUE(document.has_value() && document->yaml.has_value()) << text;
    return document && document->yaml && yaml_model_is_invalid(source, *document->yaml);
}

// A text and whether it is no YAML.
struct TextCase {
    const char* text;
    bool invalid;
};

void expect_judged(std::span<const TextCase> cases) {
    for (const TextCase& c : cases) {
        EXPECT_EQ(invalid(c.text), c.invalid) << c.text;
    }
}

TEST(YamlInvalid, RootsContinuingAPlainScalar) {
    const TextCase cases[] = {
        {"k:\n      aa\n   bb\n", false},
        {"a:\n  b: x\n   c\n", false},
        // A plain scalar ends at a comment, after it or on a line of its own.
        {"k:\n  aa #c\n  bb\n", true},
        {"k: aa #c\n  bb\n", true},
        {"k:\n      aa\n  # c\n   bb\n", true},
        {"- a #\n a\n", true},
        // Not right of the collection holding the scalar, or a key.
        {"a:\n  b: x\n  c\n", true},
        {"  a:\n b\n", true},
    };
    expect_judged(cases);
}

// A character YAML allows nowhere makes the text no YAML wherever it stands,
// the text around it read a word at a time or a byte at a time; the
// characters next to the refused ones are allowed.
TEST(YamlInvalid, NonPrintableCharactersAnywhereInTheText) {
    struct Case {
        const char* character;
        bool invalid;
    };
    const Case cases[] = {
        {"\x01", true},         {"\x0c", true},          {"\x1f", true},
        {"\x7f", true},         {"\xc2\x80", true},      {"\xc2\x9f", true},
        {"\xef\xbf\xbe", true}, {"\xef\xbf\xbf", true},  {" ", false},
        {"~", false},           {"\t", false},           {"\xc2\x85", false},
        {"\xc2\xa0", false},    {"\xef\xbf\xbd", false},
    };
    for (const Case& c : cases) {
        // The character at every place of the bytes the search takes at
        // once, and of the few bytes left after them.
        for (std::size_t padding = 0; padding < 40; ++padding) {
            const std::string text =
                "key: a" + std::string(padding, 'b') + c.character + "c and more text\n";
            EXPECT_EQ(invalid(text), c.invalid) << text;
        }
    }
}

// %YAML and %TAG lines as YAML readers take them: one version of the 1.x
// line and one handle each per document, their own syntax, and only at the
// stream's start or after a document a "..." ended.
TEST(YamlInvalid, DirectiveLines) {
    const TextCase cases[] = {
        {"%YAML 1.2\n---\na\n", false},
        {"%YAML  1.1 # c\n---\na\n", false},
        {"%YAML 01.02\n---\na\n", false},
        {"%TAG ! tag:x,2000:\n%TAG !! tag:y\n%TAG !e-1! !local\t\n---\na\n", false},
        {"%TAG !e! x%C3%A9[]\n---\na\n", false},
        {"# c\n\n%YAML 1.2\n# d\n%TAG !e! x\n---\na\n", false},
        {"a\n...\n%YAML 1.2\n---\nb\n", false},
        {"%YAML 1.2\n%TAG !e! x\n---\na\n...\n%YAML 1.2\n%TAG !e! y\n---\nb\n", false},
        {"%YAML \n---\na\n", true},
        {"%YAML 1\n---\na\n", true},
        {"%YAML 1.\n---\na\n", true},
        {"%YAML 2.0\n---\na\n", true},
        {"%YAML 1.3\n---\na\n", true},
        {"%YAML 1.1234567890\n---\na\n", true},
        {"%YAML 1.2 x\n---\na\n", true},
        {"%YAML 1.2#c\n---\na\n", true},
        {" %YAML 1.2\n---\na\n", true},
        {"%YAML 1.2\n%YAML 1.2\n---\na\n", true},
        {"%TAG !\n---\na\n", true},
        {"%TAG !e x\n---\na\n", true},
        {"%TAG !e_! x\n---\na\n", true},
        {"%TAG !e! ,x\n---\na\n", true},
        {"%TAG !e! x{y}\n---\na\n", true},
        {"%TAG !e! x%G1\n---\na\n", true},
        {"%TAG !e! x%FF\n---\na\n", true},
        {"%TAG !e! x\n%TAG !e! y\n---\na\n", true},
        {"a\n%YAML 1.2\n---\nb\n", true},
        {"---\n%YAML 1.2\n---\nb\n", true},
        {"a: |\n  x\n\n# c\n%YAML 1.2\n---\nb\n", true},
    };
    expect_judged(cases);
}

// A flow value over lines after a key or item on an item's line is kept as
// read; it is judged as a flow value anywhere else is.
TEST(YamlInvalid, FlowValueOverLinesOnAnItemLine) {
    const TextCase cases[] = {
        {"t:\n- b: [a,\n]\n", false},
        {"- - b: !t &x [a: 1, {c: d},\n  e] # c\n", false},
        {"- ? [a,\n  b]\n", false},
        {"t:\n- b: [a: 1: 2\n]\n", true},
        {"- - b: [a: 1: 2\n]\n", true},
        {"- ? [a, b: c: d,\n  e]\n", true},
        {"- b: {a: [1: 2: 3],\n  c}\n", true},
        {"- b: [a, \"b\"c,\n  d]\n", true},
        // The key before the value is judged too.
        {"- @b: [a,\n  c]\n", true},
        // A bracket over lines after a quoted scalar is text after it.
        {"'x' {a\n}\n---\nb\n", true},
        {"- k: !t \"x\"[a\n  ]\n", true},
        {"- 'k' : {a: [b,\n  ]}\n", false},
    };
    expect_judged(cases);
}

// Roots split by directives, each one the rest of the indented sequence
// before it: every root is judged against the nodes of the root before it
// only.
TEST(YamlInvalid, LongRunOfRootsSplitByDirectives) {
    constexpr int kRoots = 20000;
    std::string text = "a:\n  - b\n";
    for (int i = 0; i < kRoots; ++i) {
        text += "# fmt: skip\n  - c" + std::to_string(i) + "\n";
    }
    const Source source = source_from_text(text);
    const auto document = parse_yaml_text(source.text);
    ASSERT_TRUE(document.has_value() && document->yaml.has_value());
    EXPECT_EQ(document->yaml->documents.size(), std::size_t{kRoots + 1});
    EXPECT_FALSE(yaml_model_is_invalid(source, *document->yaml));
}

} // namespace
} // namespace core_yaml_read_invalid_yaml_test
} // namespace tovrin
