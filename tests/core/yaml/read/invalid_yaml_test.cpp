// Roots of one document that continue the plain scalar before them, or do
// not (then the text is no YAML), judged on the parsed model; and a long run
// of such roots, which the judgement reads in one pass.
#include "core/yaml/parse_fixture.h"
#include "core/yaml/read/invalid_yaml.h"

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

TEST(YamlInvalid, RootsContinuingAPlainScalar) {
    struct Case {
        const char* text;
        bool invalid;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        EXPECT_EQ(invalid(c.text), c.invalid) << c.text;
    }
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
