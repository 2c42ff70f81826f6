/*
 * Checks the storage behind a parsed YAML tree. Nodes sit in a list that hands out one-based
 * indices and keeps records in place as it grows; a node combines a payload for its kind with a
 * span, a state, caches and a range into the model's shared trivia array. Rare parts of a scalar
 * live in a record allocated on demand, and the Markdown plan in it can own a whole nested
 * Document. Values out of range raise internal errors, while reading a payload as the wrong kind
 * throws std::bad_variant_access.
 */
#include "core/document/blocks.h"
#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/yaml/flow_render_fixture.h"
#include "support/internal_error_matchers.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_model_test {
namespace {

TEST(YamlNodeList, AppendReturnsOneBasedIndices) {
    YamlNodeList nodes;
    // The returned index is the record's position plus one: 1 for nodes[0] and 2 for nodes[1]. The
    // subscript and at() take the position, so an index has to be lowered by one before it is used
    // with them.
    EXPECT_EQ(append_yaml_node(nodes, new_yaml_node(YamlEmpty{}, 0, 0, {}, 0)), 1U);
    EXPECT_EQ(append_yaml_node(nodes, new_yaml_node(YamlAlias{}, 2, 4, {}, 3)), 2U);
    ASSERT_EQ(nodes.size(), 2U);
    EXPECT_EQ(yaml_node_kind(nodes[1]), YamlNodeKind::Alias);
    EXPECT_EQ(nodes[1].state, 3U);
}

// Growing the list adds storage and leaves the records in place, across the
// chunk boundaries and into chunks of more than 2 MB; truncating and
// appending again, and moving the list, keep every position's record.
TEST(YamlNodeList, RecordsStayInPlaceAsTheListGrows) {
    YamlModel model; // holds the trivia only
    YamlNodeList nodes;
    append_yaml_node(nodes, new_yaml_node(YamlEmpty{}, 0, 0, {}, 0));
    // This address is compared again after 20000 appends, so storage that moves its records when
    // it grows would fail the test.
    const YamlNode* first = &nodes[0];
    // Position 0 already holds state 0, so each record's state equals its position. The loop over
    // the list below relies on this to notice a record that is lost, repeated or out of order.
    for (std::uint32_t state = 1; state < 20000; ++state) {
        std::vector<YamlTriviaSpan> trivia{
            YamlTriviaSpan{new_span(state, state + 1), YamlTriviaKind::Comment}};
        append_yaml_node(nodes, new_yaml_node(YamlAlias{}, state, state + 1,
                                              store_yaml_trivia(model, trivia), state));
    }
    EXPECT_EQ(&nodes[0], first);
    ASSERT_EQ(nodes.size(), 20000U);
    std::uint32_t expected = 0;
    for (const YamlNode& node : nodes) {
        ASSERT_EQ(node.state, expected);
        ++expected;
    }
    EXPECT_EQ(yaml_trivia(model, nodes.back().leading_trivia)[0].span, new_span(19999, 20000));

    // Truncating to 40 keeps positions 0 to 39. The next append therefore takes position 40 and
    // returns index 41, and states 39 and 77 end up side by side.
    nodes.truncate(40);
    EXPECT_EQ(nodes.size(), 40U);
    EXPECT_EQ(append_yaml_node(nodes, new_yaml_node(YamlEmpty{}, 0, 0, {}, 77)), 41U);
    const YamlNodeList moved = std::move(nodes);
    EXPECT_EQ(moved.at(40).state, 77U);
    EXPECT_EQ(moved.at(39).state, 39U);
    // The list has 41 records, so 40 is the last position and 41 is already out of range, although
    // 41 is a valid one-based index.
    EXPECT_INTERNAL_ERROR(static_cast<void>(moved.at(41)), "YAML node index out of range");
}

TEST(YamlNode, StartsUnplannedWithEmptyCaches) {
    YamlScalar scalar;
    scalar.value = new_span(7, 7);
    const YamlNode node = new_yaml_node(std::move(scalar), 3, 7, YamlTriviaRange{2, 1}, 5);
    EXPECT_EQ(yaml_node_kind(node), YamlNodeKind::Scalar);
    EXPECT_EQ(std::get<YamlScalar>(node.payload).value, new_span(7, 7));
    // A span stores its start one higher than the offset given: 3 becomes 4, while the end stays
    // 7.
    EXPECT_EQ(node.span, (Span{4, 7}));
    EXPECT_EQ(node.plan.kind, RenderPlanKind::Default);
    // A scalar without a record of rare parts has no Markdown plan, and the lookup answers with a
    // null pointer.
    EXPECT_EQ(yaml_markdown_plan(node), nullptr);
    EXPECT_EQ(node.state, 5U);
    // An unmeasured width is marked by a special value and not by 0, because 0 is a width that can
    // be stored.
    EXPECT_EQ(node.value_width, YAML_WIDTH_CACHE_EMPTY);
    EXPECT_EQ(node.flow_item_width, YAML_WIDTH_CACHE_EMPTY);
    EXPECT_EQ(node.source_indent, YAML_SOURCE_INDENT_CACHE_EMPTY);
    EXPECT_EQ(node.protection, YamlProtection::Undecided);
    EXPECT_EQ(node.leading_trivia.offset, 2U);
    EXPECT_EQ(node.leading_trivia.count, 1U);

    // The node span is checked in this order.
    EXPECT_INTERNAL_ERROR(new_yaml_node(YamlEmpty{}, 5, 4, {}, 0),
                          "source span start must not exceed end");
    // Both rules are broken here, since the start exceeds the end and the end is beyond the limit.
    // The message shows that the order of the two is checked first.
    EXPECT_INTERNAL_ERROR(new_yaml_node(YamlEmpty{}, 4294967296ULL, 4294967295ULL, {}, 0),
                          "source span start must not exceed end");
    EXPECT_INTERNAL_ERROR(new_yaml_node(YamlEmpty{}, 0, 4294967295ULL, {}, 0),
                          "source span exceeds u32::MAX bytes");
    // This is the largest offset accepted: with one added, the start is stored as 4294967295, the
    // highest value 32 bits can hold. An offset of 4294967295 would not fit.
    EXPECT_NO_THROW(new_yaml_node(YamlEmpty{}, 4294967294ULL, 4294967294ULL, {}, 0));
}

// Each kind of contents comes back from its node as stored, through the
// accessor of its kind only.
TEST(YamlNode, KeepsTheContentsOfEachKind) {
    YamlBlockSequence block_sequence;
    block_sequence.column = 1;
    YamlBlockMapping block_mapping;
    block_mapping.column = 2;
    YamlFlowSequence flow_sequence;
    flow_sequence.items = {7, 8};
    YamlFlowMapping flow_mapping;
    flow_mapping.braces = false;
    YamlScalar scalar;
    scalar.value = new_span(3, 4);
    // The nodes are added in the order of the kinds array below, so the index i identifies the
    // expected kind throughout the loop.
    std::vector<YamlNode> nodes;
    nodes.push_back(new_yaml_node(std::move(block_sequence), 0, 1, {}, 0));
    nodes.push_back(new_yaml_node(std::move(block_mapping), 0, 1, {}, 0));
    nodes.push_back(new_yaml_node(std::move(flow_sequence), 0, 1, {}, 0));
    nodes.push_back(new_yaml_node(std::move(flow_mapping), 0, 1, {}, 0));
    nodes.push_back(new_yaml_node(std::move(scalar), 0, 1, {}, 0));
    nodes.push_back(new_yaml_node(YamlAlias{new_span(1, 2), {}}, 0, 1, {}, 0));
    nodes.push_back(new_yaml_node(YamlOpaque{true}, 0, 1, {}, 0));
    nodes.push_back(new_yaml_node(YamlEmpty{}, 0, 1, {}, 0));

    const YamlNodeKind kinds[] = {YamlNodeKind::BlockSequence, YamlNodeKind::BlockMapping,
                                  YamlNodeKind::FlowSequence,  YamlNodeKind::FlowMapping,
                                  YamlNodeKind::Scalar,        YamlNodeKind::Alias,
                                  YamlNodeKind::Opaque,        YamlNodeKind::Empty};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const YamlNode& node = nodes[i];
        EXPECT_EQ(yaml_node_kind(node), kinds[i]) << i;
        // The accessors ending in _if return null for a node of another kind, so they suit code
        // that has yet to find out the kind. The plain accessors used after the loop throw
        // instead.
        EXPECT_EQ(yaml_block_sequence_if(node) != nullptr, i == 0) << i;
        EXPECT_EQ(yaml_block_mapping_if(node) != nullptr, i == 1) << i;
        EXPECT_EQ(yaml_flow_sequence_if(node) != nullptr, i == 2) << i;
        EXPECT_EQ(yaml_flow_mapping_if(node) != nullptr, i == 3) << i;
    }
    EXPECT_EQ(yaml_block_sequence(nodes[0]).column, 1U);
    EXPECT_EQ(yaml_block_mapping(nodes[1]).column, 2U);
    EXPECT_EQ(yaml_flow_sequence(nodes[2]).items, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_FALSE(yaml_flow_mapping(nodes[3]).braces);
    EXPECT_EQ(std::get<YamlScalar>(nodes[4].payload).value, new_span(3, 4));
    EXPECT_EQ(std::get<YamlAlias>(nodes[5].payload).alias, new_span(1, 2));
    EXPECT_TRUE(std::get<YamlOpaque>(nodes[6].payload).tab_or_bom);
    EXPECT_THROW(static_cast<void>(yaml_block_mapping(nodes[0])), std::bad_variant_access);
    EXPECT_THROW(static_cast<void>(yaml_flow_sequence(nodes[4])), std::bad_variant_access);

    // Writes through the accessor reach the node's own record.
    yaml_block_mapping(nodes[1]).column = 9;
    // Reading through a const node gives the same record, now with column 9 in place of 2.
    EXPECT_EQ(yaml_block_mapping(std::as_const(nodes[1])).column, 9U);
}

// A scalar gets its record of rare parts only when one is set; writing an
// absent span into a scalar that has one still clears it there.
TEST(YamlScalar, AllocatesItsRareSpansOnlyWhenOneIsSet) {
    YamlScalar scalar;
    // A default Span is an absent one. With no record there is nothing to clear, so these three
    // calls must not create one.
    set_scalar_tag(scalar, Span{});
    set_scalar_anchor(scalar, Span{});
    set_scalar_trailing_comment(scalar, Span{});
    EXPECT_EQ(scalar.extras, nullptr);
    // Reading works without a record as well: scalar_extras then gives one with its parts unset,
    // so callers need not test extras for null first.
    EXPECT_FALSE(scalar_extras(scalar).header);
    EXPECT_FALSE(scalar_extras(scalar).tag.present());

    set_scalar_anchor(scalar, new_span(0, 2));
    ASSERT_NE(scalar.extras, nullptr);
    EXPECT_EQ(scalar_extras(scalar).anchor, new_span(0, 2));
    set_scalar_tag(scalar, new_span(3, 5));
    // Clearing the anchor must leave the tag in the same record alone, and the record itself
    // stays.
    set_scalar_anchor(scalar, Span{});
    EXPECT_EQ(scalar_extras(scalar).tag, new_span(3, 5));
    EXPECT_FALSE(scalar_extras(scalar).anchor.present());
}

// The reader gives the record of rare parts to the scalars that have them
// only: keys and bare values stay without one.
TEST(YamlScalar, ReadScalarsCarryRarePartsOnlyWhenWritten) {
    FlowRenderText parsed("plain: 1\n"
                          "tagged: !!str 2\n"
                          "anchored: &a 3\n"
                          "commented: 4 # note\n"
                          "flow: [5, !!int 6]\n"
                          "block: |\n"
                          "  seven\n");
    // A path counts from zero, starting at the entries of the root: {4} is the value of "flow" and
    // {4, 1} is its second item, "!!int 6".
    const auto scalar_at = [&](const std::vector<std::size_t>& path) -> const YamlScalar& {
        return std::get<YamlScalar>(parsed.node(parsed.at(path)).payload);
    };
    EXPECT_EQ(scalar_at({0}).extras, nullptr);
    EXPECT_EQ(scalar_at({4, 0}).extras, nullptr);
    // An entry refers to its key by node index, so keys are nodes like the values are, and they
    // are checked for a record in the same way.
    for (const YamlMappingEntry& entry : yaml_block_mapping(parsed.node(parsed.root())).entries) {
        EXPECT_EQ(std::get<YamlScalar>(parsed.node(entry.key).payload).extras, nullptr);
    }
    const std::string_view text = parsed.source.text;
    // The spans cover the parts as written, with their signs: the tag includes "!!", the anchor
    // "&" and the comment "#", but not the space in front.
    EXPECT_EQ(span_text(text, scalar_extras(scalar_at({1})).tag), "!!str");
    EXPECT_EQ(span_text(text, scalar_extras(scalar_at({2})).anchor), "&a");
    EXPECT_EQ(span_text(text, scalar_extras(scalar_at({3})).trailing_comment), "# note");
    EXPECT_EQ(span_text(text, scalar_extras(scalar_at({4, 1})).tag), "!!int");
    // The header is a bare "|" with no chomping sign, which YAML defines as clip. The body span
    // keeps the indentation and the final line break, so it is raw source text and not the
    // scalar's value.
    const YamlScalarExtras& block = scalar_extras(scalar_at({5}));
    ASSERT_TRUE(block.header);
    EXPECT_EQ(block.header->chomping, YamlChomping::Clip);
    EXPECT_EQ(span_text(text, block.body), "  seven\n");
    EXPECT_FALSE(block.tag.present());
}

TEST(YamlNode, CachesRefuseValuesThatReadAsSentinels) {
    std::uint32_t width = YAML_WIDTH_CACHE_EMPTY;
    store_yaml_width_cache(width, 4294967293ULL);
    EXPECT_EQ(width, 4294967293U);
    store_yaml_width_cache(width, 0);
    EXPECT_EQ(width, 0U);
    // YAML_WIDTH_CACHE_NONE is itself refused, since a width with that value could not be told
    // from the marker when read back.
    EXPECT_INTERNAL_ERROR(store_yaml_width_cache(width, YAML_WIDTH_CACHE_NONE),
                          "assertion failed: width < YAML_WIDTH_CACHE_NONE as usize");
    // Cut to 32 bits this value would be 0, a valid width, so the check must see the full value
    // before it is narrowed.
    EXPECT_INTERNAL_ERROR(store_yaml_width_cache(width, 1ULL << 40),
                          "assertion failed: width < YAML_WIDTH_CACHE_NONE as usize");
    EXPECT_EQ(width, 0U);

    // An indentation too wide for the cache leaves it as it was, so that it
    // is measured again rather than read back wrong.
    std::uint16_t indent = YAML_SOURCE_INDENT_CACHE_EMPTY;
    store_yaml_source_indent_cache(indent, 65534U);
    EXPECT_EQ(indent, 65534U);
    std::uint16_t wide = YAML_SOURCE_INDENT_CACHE_EMPTY;
    // Storing the marker value raises no error, unlike in the width cache; the cache just stays
    // empty.
    store_yaml_source_indent_cache(wide, YAML_SOURCE_INDENT_CACHE_EMPTY);
    EXPECT_EQ(wide, YAML_SOURCE_INDENT_CACHE_EMPTY);
    // Narrowed to 16 bits this would become 0 and read back as no indentation at all.
    store_yaml_source_indent_cache(wide, 1ULL << 40);
    EXPECT_EQ(wide, YAML_SOURCE_INDENT_CACHE_EMPTY);
}

TEST(YamlNodeList, RefusesAppendingToAFullList) {
    // The last index that fits is 4294967295, so a list of 4294967294 records
    // takes one more and a list of 4294967295 takes none.
    EXPECT_NO_THROW(check_yaml_node_room(4294967294ULL));
    EXPECT_INTERNAL_ERROR(check_yaml_node_room(4294967295ULL),
                          "YAML AST node count exceeded u32::MAX");
    // In 32 bits this count would wrap to 0 and look like an empty list, so the count has to be
    // tested at full width.
    EXPECT_INTERNAL_ERROR(check_yaml_node_room(4294967296ULL),
                          "YAML AST node count exceeded u32::MAX");
}

// Every node, entry and item keeps its leading trivia as a range of the
// model's one array: ranges stored one after another must not overlap, and
// storing nothing must neither append nor point anywhere.
TEST(YamlModel, StoresLeadingTriviaAsRangesOfOneArray) {
    YamlModel model;
    const std::vector<YamlTriviaSpan> two{YamlTriviaSpan{new_span(0, 4), YamlTriviaKind::Comment},
                                          YamlTriviaSpan{new_span(4, 5), YamlTriviaKind::Blank}};
    const std::vector<YamlTriviaSpan> one{
        YamlTriviaSpan{new_span(9, 12), YamlTriviaKind::DocumentMarker}};
    // The array starts empty, so first covers positions 0 and 1 and second covers position 2. The
    // empty range between them takes no place, which gives three entries in all.
    const YamlTriviaRange first = store_yaml_trivia(model, two);
    const YamlTriviaRange none = store_yaml_trivia(model, {});
    const YamlTriviaRange second = store_yaml_trivia(model, one);

    EXPECT_TRUE(none.empty());
    // Two entries were stored before this range, yet its offset is 0 and not 2: an empty range
    // does not depend on when it was stored.
    EXPECT_EQ(none.offset, 0U);
    EXPECT_EQ(model.trivia.size(), 3U);
    EXPECT_TRUE(yaml_trivia(model, none).empty());
    const std::span<const YamlTriviaSpan> read_first = yaml_trivia(model, first);
    ASSERT_EQ(read_first.size(), 2U);
    EXPECT_EQ(read_first[0].span, new_span(0, 4));
    EXPECT_EQ(read_first[1].kind, YamlTriviaKind::Blank);
    const std::span<const YamlTriviaSpan> read_second = yaml_trivia(model, second);
    ASSERT_EQ(read_second.size(), 1U);
    EXPECT_EQ(read_second[0].span, new_span(9, 12));
    EXPECT_EQ(read_second[0].kind, YamlTriviaKind::DocumentMarker);

    // This range starts inside the array but would end at 4, past its 3 entries, so checking the
    // offset alone would not be enough.
    EXPECT_INTERNAL_ERROR(static_cast<void>(yaml_trivia(model, YamlTriviaRange{2, 2})),
                          "YAML trivia range out of bounds");
}

// A node's Markdown plan may hold a Document whose YAML holds such a node
// again; moving the outer document around must neither copy nor lose any of it
// (the sanitizers report a leak or a double free).
TEST(YamlNode, OwnsNestedDocumentsThroughItsMarkdownPlan) {
    // The inner document is moved to the heap and owned by the plan, which the scalar's record
    // owns in turn. The pointer is needed because a Document holds YAML nodes that may hold a
    // Document again, and such types cannot contain each other by value.
    auto make_node_with_plan = [](Document inner) {
        YamlScalar scalar;
        // edit_scalar_extras creates the record for a scalar that has none, so the plan can be set
        // right away.
        auto& plan = edit_scalar_extras(scalar).markdown_plan;
        plan = std::make_unique<EmbeddedMarkdownResult>();
        plan->kind = EmbeddedMarkdownKind::Document;
        plan->document = std::make_unique<Document>(std::move(inner));
        return new_yaml_node(std::move(scalar), 0, 1, {}, 0);
    };

    // The nesting is built from the inside out, because each call to make_node_with_plan takes
    // over a document that must already be complete.
    Document innermost = new_document(DocumentKind::Markdown, 0, 1);
    Document middle = new_document(DocumentKind::Yaml, 0, 1);
    // A new document has no YAML model, so one must be emplaced before nodes can be appended to
    // it.
    middle.yaml.emplace();
    append_yaml_node(middle.yaml->nodes, make_node_with_plan(std::move(innermost)));

    std::vector<Document> documents;
    documents.push_back(new_document(DocumentKind::Yaml, 0, 1));
    documents.back().yaml.emplace();
    append_yaml_node(documents.back().yaml->nodes, make_node_with_plan(std::move(middle)));
    for (int i = 0; i < 8; ++i) {
        documents.push_back(new_document(DocumentKind::Markdown, 0, 0)); // reallocates
    }

    // Walks the chain back from the outer YAML through the nested YAML to the Markdown document.
    // at(0) is the position of the node that was given index 1.
    const YamlNode& outer = documents.front().yaml->nodes.at(0);
    ASSERT_NE(yaml_markdown_plan(outer), nullptr);
    const Document& nested = *yaml_markdown_plan(outer)->document;
    ASSERT_TRUE(nested.yaml.has_value());
    ASSERT_NE(yaml_markdown_plan(nested.yaml->nodes.at(0)), nullptr);
    EXPECT_EQ(yaml_markdown_plan(nested.yaml->nodes.at(0))->document->kind, DocumentKind::Markdown);
}

} // namespace
} // namespace core_yaml_model_test
} // namespace tovrin
