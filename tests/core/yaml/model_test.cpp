#include "core/document.h"
#include "core/markdown.h"
#include "core/yaml/model.h"
#include "support/internal_error_matchers.h"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace {

TEST(YamlNodeList, AppendReturnsOneBasedIndices) {
    std::vector<YamlNode> nodes;
    EXPECT_EQ(append_yaml_node(nodes, new_yaml_node(YamlEmpty{}, 0, 0, {}, 0)), 1U);
    EXPECT_EQ(append_yaml_node(nodes, new_yaml_node(YamlAlias{}, 2, 4, {}, 3)), 2U);
    ASSERT_EQ(nodes.size(), 2U);
    EXPECT_EQ(yaml_node_kind(nodes[1]), YamlNodeKind::Alias);
    EXPECT_EQ(nodes[1].state, 3U);
}

TEST(YamlNodeList, RefusesAppendingToAFullList) {
    // The last index that fits is 4294967295, so a list of 4294967294 records
    // takes one more and a list of 4294967295 takes none.
    EXPECT_NO_THROW(check_yaml_node_room(4294967294ULL));
    EXPECT_INTERNAL_ERROR(check_yaml_node_room(4294967295ULL),
                          "YAML AST node count exceeded u32::MAX");
    EXPECT_INTERNAL_ERROR(check_yaml_node_room(4294967296ULL),
                          "YAML AST node count exceeded u32::MAX");
}

// A node's Markdown plan may hold a Document whose YAML holds such a node
// again; moving the outer document around must neither copy nor lose any of it
// (the sanitizers report a leak or a double free).
TEST(YamlNode, OwnsNestedDocumentsThroughItsMarkdownPlan) {
    auto make_node_with_plan = [](Document inner) {
        YamlNode node = new_yaml_node(YamlScalar{}, 0, 1, {YamlTriviaSpan{new_span(0, 0)}}, 0);
        node.markdown_plan = std::make_unique<EmbeddedMarkdownResult>();
        node.markdown_plan->kind = EmbeddedMarkdownKind::Document;
        node.markdown_plan->document = std::make_unique<Document>(std::move(inner));
        return node;
    };

    Document innermost = new_document(DocumentKind::Markdown, 0, 1);
    Document middle = new_document(DocumentKind::Yaml, 0, 1);
    middle.yaml.emplace();
    append_yaml_node(middle.yaml->nodes, make_node_with_plan(std::move(innermost)));

    std::vector<Document> documents;
    documents.push_back(new_document(DocumentKind::Yaml, 0, 1));
    documents.back().yaml.emplace();
    append_yaml_node(documents.back().yaml->nodes, make_node_with_plan(std::move(middle)));
    for (int i = 0; i < 8; ++i) {
        documents.push_back(new_document(DocumentKind::Markdown, 0, 0)); // reallocates
    }

    const YamlNode& outer = documents.front().yaml->nodes.at(0);
    ASSERT_NE(outer.markdown_plan, nullptr);
    const Document& nested = *outer.markdown_plan->document;
    ASSERT_TRUE(nested.yaml.has_value());
    ASSERT_NE(nested.yaml->nodes.at(0).markdown_plan, nullptr);
    EXPECT_EQ(nested.yaml->nodes.at(0).markdown_plan->document->kind, DocumentKind::Markdown);
}

} // namespace
} // namespace tovrin
