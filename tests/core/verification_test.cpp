// When a changed output is verified: a tree holding YAML always, and a
// Markdown output without YAML when its first line now reads as a front
// matter fence.
#include "core/verification.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace {

TEST(VerificationApplies, TreeHoldingYaml) {
    EXPECT_TRUE(
        verification_applies(new_document(DocumentKind::Yaml, 0, 0), DocumentKind::Yaml, "a: 1\n"));
    Document host = new_document(DocumentKind::Python, 0, 0);
    Document markdown = new_document(DocumentKind::Markdown, 0, 0);
    markdown.children.push_back(new_document(DocumentKind::Yaml, 0, 0));
    host.children.push_back(std::move(markdown));
    EXPECT_TRUE(verification_applies(host, DocumentKind::Python, "x = 1\n"));
}

TEST(VerificationApplies, MarkdownOutputOpeningWithAFence) {
    const Document markdown = new_document(DocumentKind::Markdown, 0, 0);
    const struct {
        const char* output;
        bool verified;
    } cases[] = {
        {"---\ntext\n", true},   {"--- \t\r\ntext\n", true}, {"\xEF\xBB\xBF---", true},
        {" ---\ntext\n", false}, {"----\n", false},          {"", false},
        {"text\n---\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verification_applies(markdown, DocumentKind::Markdown, c.output), c.verified)
            << c.output;
    }
    EXPECT_FALSE(verification_applies(new_document(DocumentKind::Python, 0, 0),
                                      DocumentKind::Python, "---\n"));
}

} // namespace
} // namespace tovrin
