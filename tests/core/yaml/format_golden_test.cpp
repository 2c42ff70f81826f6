// Golden cases of YAML files formatted end to end through the document
// pipeline: each row is an input, the options it is formatted with and the
// exact output (or the one error). Every row also checks stability: the
// output, formatted again with the same options, comes back unchanged.
#include "core/yaml/format_golden_fixture.h"

#include <cstdint>
#include <string>

namespace tovrin {
namespace core_yaml_format_golden_test {
namespace {

const auto line_width = [](std::uint64_t width) {
    return [width](FormatOptions& options) { options.line_width = width; };
};

// "k: [1, 1, ..., 222]", exactly `width` characters long.
std::string flow_line_of_width(std::size_t width) {
    const std::size_t items = (width - 6) / 3;
    std::string line = "k: [";
    for (std::size_t i = 0; i < items; ++i) {
        line += "1, ";
    }
    return line + std::string(width - 5 - 3 * items, '2') + "]";
}

// The block form of flow_line_of_width(width).
std::string block_form_of_width(std::size_t width) {
    const std::size_t items = (width - 6) / 3;
    std::string text = "k:\n";
    for (std::size_t i = 0; i < items; ++i) {
        text += "  - 1\n";
    }
    return text + "  - " + std::string(width - 5 - 3 * items, '2') + "\n";
}

// Sequences nested on one item line, deeper than the parser's nesting bound.
std::string deep_item_line(std::size_t levels) {
    std::string line;
    for (std::size_t i = 0; i < levels; ++i) {
        line += "- ";
    }
    return line + "x\n";
}

// Its layout: one "-" per line down to the bound, then the rest of the line
// as read, as one opaque stretch.
std::string deep_item_line_formatted(std::size_t levels, std::size_t bound) {
    std::string text;
    for (std::size_t i = 0; i + 1 < bound; ++i) {
        text += std::string(2 * i, ' ') + "-\n";
    }
    return text + std::string(2 * (bound - 1), ' ') + deep_item_line(levels - bound + 1);
}

const auto compact = [](FormatOptions& options) { options.compact = true; };

const YamlGoldenRow kCases[] = {
    // Block layout
    {"nested_mappings_reindented", "a:\n    b:\n        c: 1\n    d: 2\n",
     "a:\n  b:\n    c: 1\n  d: 2\n"},
    {"sequence_under_a_key_indented", "a:\n- 1\n- 2\nb: 3\n", "a:\n  - 1\n  - 2\nb: 3\n"},
    {"four_space_indentation_width", "a:\n  b: 1\n  c:\n  - x\n",
     "a:\n    b: 1\n    c:\n        - x\n", [](FormatOptions& o) { o.indent_width = 4; }},
    {"key_and_colon_spacing", "a   :    1\nlong key  :\tx\n", "a: 1\nlong key: x\n"},
    {"mapping_on_item_lines", "-   a: 1\n    b:\n    - x\n-  c: 2\n",
     "- a: 1\n  b:\n  - x\n- c: 2\n"},
    {"nested_sequences", "-\n    - 1\n    - 2\n- 3\n", "-\n  - 1\n  - 2\n- 3\n"},
    {"quoted_key_copied", "'a b'  : 1\n\"c\": 2\n", "'a b': 1\n\"c\": 2\n"},
    {"explicit_key", "a:\n    ? b\n    : 1\n", "a:\n  ? b\n  : 1\n"},
    {"explicit_key_over_lines_copied", "? |\n  b\n: 1\n", ""},
    // Scalars
    {"core_scalars_normalised", "a: True\nb: NULL\nc: ~\nd: yes\n",
     "a: true\nb: null\nc: ~\nd: yes\n"},
    {"empty_value_stays_empty", "key:\nother:   \nlast:\n", "key:\nother:\nlast:\n"},
    {"alias_with_comment", "a: &x 1\nb:    *x     # note   \n", "a: &x 1\nb: *x # note\n"},
    // Comments and trivia
    {"trailing_comment_on_key_line", "a:    # c   \n    b: 1   # d\n", "a: # c\n  b: 1 # d\n"},
    {"comment_lines_copied_byte_for_byte", "a:\n      # deep comment\n    b: 1\n# top\n\n\nc: 2\n",
     "a:\n      # deep comment\n  b: 1\n# top\n\n\nc: 2\n"},
    {"document_markers_and_empty_documents",
     "---\na:    1\n...\n---\n---\n# only a comment\n---\nb:    2\n...\n",
     "---\na: 1\n...\n---\n---\n# only a comment\n---\nb: 2\n...\n"},
    {"yaml_directive_file_is_written_as_read", "%YAML 1.2\n---\nb:    2\n", ""},
    // A directive whose arguments hold a flow collection is a directive
    // still, and no valid one.
    {"directive_holding_a_flow_mapping_written_as_read", "%TAG =O: &x {k: v}\n\n---\na: 0 (;-\n",
     "", line_width(1)},
    {"one_flow_mapping_per_line", "{a: 1}\n{b: 2}\n", "---\n{a: 1}\n---\n{b: 2}\n"},
    {"single_flow_mapping_line_gets_no_marker", "{a:   1}\n", "{a: 1}\n"},
    {"flow_mapping_records_keep_their_comments", "{a: b}\n{a:   b} # c\n",
     "---\n{a: b}\n---\n{a: b} # c\n"},
    // Flow mappings that are not one a line throughout are two roots of one
    // document, which YAML readers refuse: written as read, never made
    // block mappings that read as one with a key twice.
    {"flow_mappings_after_a_blank_line_written_as_read", "\n{a: b} \n{a: b}   # c\n", "",
     line_width(1)},
    {"flow_mappings_below_a_comment_written_as_read", "# c\n{a:   b}\n{a: b}\n", ""},
    {"flow_mappings_after_a_marker_written_as_read", "---\n{a: b}\n{a:   b}\n", ""},
    // Flow collections by width
    {"flow_sequence_normalised", "a: [ 1 ,2,   3 ]\nb: {x:  1,y: 2}\n",
     "a: [1, 2, 3]\nb: {x: 1, y: 2}\n"},
    {"line_of_exactly_the_width_stays_inline", flow_line_of_width(80) + "\n", ""},
    {"line_one_over_the_width_expands", flow_line_of_width(81) + "\n", block_form_of_width(81)},
    {"narrow_width_expands_flow_mapping", "a: {x: 1, y: 2}\n", "a:\n  x: 1\n  y: 2\n",
     line_width(10)},
    {"expanded_flow_items", "- {a: 1, b: 2}\n- [x, y, z]\n",
     "- a: 1\n  b: 2\n-\n  - x\n  - y\n  - z\n", line_width(8)},
    {"dash_alone_keeps_its_comment", "-    # c   \n  a: 1\n-\n", "- # c\n  a: 1\n-\n"},
    // Tags and anchors
    {"collection_tag_and_anchor_kept_in_order", "a: &x !t\n    - 1\nb: !t &y\n    c: 1\n",
     "a: &x !t\n  - 1\nb: !t &y\n  c: 1\n"},
    {"own_kind_tag_of_block_collection_dropped_anchor_kept",
     "a: !!map &m\n    b: 1\nc: !!seq\n- 1\n", "a: &m\n  b: 1\nc:\n  - 1\n"},
    {"own_kind_tag_dropped_inline", "a: !!seq [1,  2]\nb: &f !!map {c:  1}\n",
     "a: [1, 2]\nb: &f {c: 1}\n"},
    {"local_tag_keeps_flow_as_written", "a: !t [1,  2]\n", "a: !t [1,  2]\n"},
    // Line endings, final break, byte-order mark
    {"crlf_lines_keep_their_endings", "a:\r\n    b: 1\r\n    c: 2\n", "a:\r\n  b: 1\r\n  c: 2\n"},
    {"no_final_line_break", "a:\n    b:   1", "a:\n  b: 1"},
    {"byte_order_mark_before_a_root_kept_as_read",
     "\xEF\xBB\xBF"
     "a:    1\nb:\n    c: 2\n",
     ""},
    {"byte_order_mark_kept_once", "\xEF\xBB\xBF\n---\na:    1\n", "\xEF\xBB\xBF\n---\na: 1\n"},
    {"nested_sequences_on_one_item_line", "- - - x\n", "-\n  -\n    - x\n"},
    {"deep_file_beyond_the_nesting_bound", deep_item_line(300), deep_item_line_formatted(300, 256)},
    // Compact layouts
    {"compact_values_under_keys", "a:\n  - 1\n  - 2\nb:\n  c: 1\n  d: x\n",
     "{a: [1, 2], b: {c: 1, d: x}}\n", compact},
    {"compact_root_sequence_and_mapping_items", "- a: 1\n  b: 2\n- c\n", "[{a: 1, b: 2}, c]\n",
     compact},
    {"compact_root_mapping_of_one_entry_stays_block", "a: 1\n", "", compact},
    {"compact_root_collection", "- 1\n- 2\n", "[1, 2]\n", compact},
    // An opening bracket that never closes is no YAML: the file is written
    // as read, bracket and all.
    {"root_under_an_unclosed_bracket_written_as_read", "[\n - a\n - b\n", ""},
    {"root_under_a_bracket_hint_after_a_comment_kept", "# c\n[\n - a\n", ""},
    {"root_under_a_bracket_hint_after_a_blank_line_kept", "\n{\n - - p\n", "", compact},
    // A directive line under a bracket is trivia, no block collection for
    // the bracket to gather: the bracket is written as read.
    {"bracket_hint_over_a_directive_line_kept", "k: {\n%YAML a: [b]\n", "", compact},
    {"bracket_hint_over_a_document_marker_line_kept", "k: [\n--- - b\n", "", compact},
    // The indented line after a document marker is the next document's
    // root: written in flow style it would become the empty item's value.
    {"empty_item_ended_by_a_document_marker", "-\n---\n b\n", "", compact},
    {"empty_value_ended_by_a_document_end_marker", "a:\n- x\nb:\n...\n - c\n",
     "a: [x]\nb:\n...\n - c\n", compact},
    // Text kept as read keeps its collection valid
    {"kept_entry_keeps_its_collection_layout",
     "a:\n    b: 1\n    # fmt: skip\n    c:   [1,2]\n    d:    2\n", ""},
    {"directive_between_nested_sequence_items",
     "a:\n    - 1\n    # fmt: skip\n    - [1,   2]\n    - 3\n", ""},
    {"directive_between_indentless_sequence_items",
     "a:\n- 1\n# fmt: skip\n- [1,   2]\n- 3\nb:  1\n",
     "a:\n- 1\n# fmt: skip\n- [1,   2]\n- 3\nb: 1\n"},
    {"kept_value_below_its_key_keeps_the_key",
     "a:\n    # fmt: skip\n    b:\n        [1,  2]\n    c:   3\n", ""},
    {"anchor_alone_on_the_key_line_of_a_kept_value",
     "x:\n  # fmt: skip\n  b: &x\n      [1,  2]\n  c:    1\n",
     "x:\n  # fmt: skip\n  b: &x\n      [1,  2]\n  c: 1\n"},
    {"kept_item_below_its_dash", "-\n  # fmt: skip\n  [1,  2]\n-    3\n",
     "-\n  # fmt: skip\n  [1,  2]\n- 3\n"},
    {"skipped_nested_mapping_gets_its_key_rebuilt",
     "a:\n  # fmt: skip\n  b:    !t &y\n      x:    1\n  c:    2\n",
     "a:\n  # fmt: skip\n  b: !t &y\n      x:    1\n  c: 2\n"},
    {"compact_value_with_a_comment_stays_block", "a: # c\n  - 1\nb:\n  - 2\n",
     "a: # c\n  - 1\nb: [2]\n", compact},
    // Quotes come off only where no reader, YAML 1.1 ones included, would
    // then read another type
    {"quotes_kept_on_texts_yaml11_readers_type",
     "a: \"no\"\nb: 'off'\nc: \"2022-12-22\"\nd: '50:00:00:01:00:16'\ne: \"1_000\"\nf: \"plain\"\n"
     "g: [\"On\", 'x']\n",
     "a: \"no\"\nb: 'off'\nc: \"2022-12-22\"\nd: '50:00:00:01:00:16'\ne: \"1_000\"\nf: plain\n"
     "g: [\"On\", x]\n"},
    {"sequence_holding_a_pair_without_braces_is_not_expanded",
     "c: [k:   True, bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, cccccccccccccccccccccccccccc]\n",
     "c: [k:   True, bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, cccccccccccccccccccccccccccc]\n",
     line_width(40)},
    // Flow collections expanded where a dash or an item-line key puts them
    {"expanded_mapping_item_keys_stand_under_the_first_key",
     "s0:\n   - {k0: aaaaaaaaaa, k1: bbbbbbbbbbbbbbbbbb, k2: cccccccccc}\n",
     "s0:\n   - k0: aaaaaaaaaa\n     k1: bbbbbbbbbbbbbbbbbb\n     k2: cccccccccc\n",
     [](FormatOptions& o) {
         o.line_width = 30;
         o.indent_width = 3;
     }},
    // A value below its key with something between them is kept as read,
    // so that no comment, blank line, tag or anchor is lost and a block
    // scalar's body keeps its place
    {"comment_after_the_key_of_a_value_below", "a:\n    k: # t\n        value\n    j:   1\n", ""},
    {"comment_after_the_dash_of_a_value_below", "- # t\n  [a,  b]\n-   1\n",
     "- # t\n  [a,  b]\n- 1\n"},
    {"comment_line_above_a_value_below", "k:\n  # c\n  [1,   2]\nj:   1\n",
     "k:\n  # c\n  [1,   2]\nj: 1\n"},
    {"blank_line_above_a_value_below", "k:\n\n  value\n", ""},
    {"tag_on_the_key_line_of_a_flow_value_below", "k: !t\n  [1,  2]\n", ""},
    {"comment_on_the_colon_line_of_an_explicit_key", "? a\n: # t\n  value\n", ""},
    {"block_scalar_header_below_its_key", "k:\n  |\n  block\nj:\n    >\n    folded\n", ""},
    {"wide_flow_collection_with_a_tab_stays_as_read", "key: [aaa,\tbbb, ccccccccccccccc]\n", "",
     line_width(15)},
    // Text that YAML readers refuse is written as read, the lines around it
    // included: a structure of the parser's guess would give it a meaning.
    {"unclosed_flow_mapping_written_as_read", "a: {b: 1\nc:    d\n", ""},
    {"unclosed_flow_sequence_over_items_written_as_read", "key: [\n  - a\n  - b\n", "", compact},
    {"anchor_on_an_alias_written_as_read", "key1: &a value\nkey2: &b *a\nc:    d\n", ""},
    {"tag_on_an_alias_written_as_read", "a: &x 1\nb: [!t *x]\n", ""},
    // ...also one holding a bracket, or a comma outside brackets
    {"tag_holding_a_bracket_on_an_alias_written_as_read", "a: &x 1\nd: ![\t*x\nc:    d\n", ""},
    {"tag_holding_a_comma_on_an_alias_written_as_read", "a: &x 1\nd: !!c[a,. *x\nc:    d\n", ""},
    // Text after the closing bracket of a flow value over lines kept as read
    {"brace_after_a_flow_mapping_over_lines_written_as_read", "a: \nb:\n- s: {\n}}\n", ""},
    {"word_after_a_flow_mapping_over_lines_written_as_read", "a: \nb:\n- s: {\n }x\n", ""},
    {"comment_after_a_flow_mapping_over_lines_formatted", "a: \nb:\n- s: {\n } # c\n",
     "a:\nb:\n- s: {\n } # c\n"},
    // A tag glued to the text after it inside brackets
    {"tag_glued_to_a_backtick_in_a_flow_sequence_written_as_read", "w: {a: [e,!:` ]}\nq: [z,]\n",
     ""},
    {"tag_glued_to_its_colon_in_a_flow_sequence_written_as_read", "a: [!t:x]\nq: [z,]\n", ""},
    {"tagged_and_anchored_flow_items_formatted", "a: [!t x, &b y]\nq: [z,]\n",
     "a: [!t x, &b y]\nq: [z]\n"},
    {"anchor_before_an_alias_in_a_flow_sequence_formatted", "a: &x 1\nd: [&y,*x, *y]\nc:    d\n",
     "a: &x 1\nd: [&y,*x, *y]\nc: d\n"},
    {"dash_alone_in_a_flow_sequence_written_as_read", "[-]\n", ""},
    {"dashes_in_a_flow_sequence_written_as_read", "---\n- [-, -]\n", ""},
    {"indicator_starting_a_plain_value_written_as_read", "key: @a\nb:    c\n", ""},
    {"anchor_before_a_sequence_entry_written_as_read", "&anchor - sequence entry\n", ""},
    {"tab_before_a_nested_sequence_written_as_read", "-\t-\n", ""},
    {"tab_before_a_mapping_on_an_item_line_written_as_read", "- \ta: 1\n", "", compact},
    {"text_glued_after_a_flow_mapping_written_as_read", "a: {b: 1}x\n", ""},
    {"text_glued_after_a_flow_sequence_written_as_read", "a: [b]c\nd:   e\n", ""},
    {"bracket_closed_twice_in_an_item_written_as_read", "- a:# {b: [c]}\n- 'x'\n", ""},
    {"comment_glued_to_a_closing_bracket_written_as_read", "---\n[ a, b, c, ]#invalid\n", ""},
    {"text_after_a_closing_quote_written_as_read",
     "key1: \"quoted1\"\nkey2: \"quoted2\" trailing content\nkey3: \"quoted3\"\n", ""},
    {"alias_of_no_anchor_written_as_read", "a: [*x]\nb:    c\n", ""},
    {"alias_of_an_anchor_in_another_document_written_as_read", "a: &x 1\n---\nb: *x\n", ""},
    {"unclosed_quote_in_a_flow_mapping_written_as_read", "a: {b: 'c}\n", ""},
    {"unclosed_quote_after_an_empty_key_written_as_read", ": {: '\n", "", compact},
    {"document_markers_in_a_flow_sequence_written_as_read", "[\n--- ,\n...\n]\n", ""},
    // A marker line at column 0 ends the document inside a quoted scalar
    // too; indented, it would become the scalar's text.
    {"document_marker_in_a_quoted_item_of_an_item_written_as_read", "- - \"\n---\nt\"\n", ""},
    {"document_end_marker_in_a_quoted_item_of_an_item_written_as_read",
     "a:    b\nc:\n- - 'x\n...\n  y'\n", ""},
    {"control_character_written_as_read",
     "a: b\x01"
     "c\nd:    e\n",
     ""},
    {"c1_control_character_written_as_read",
     "a: b\xC2\x80"
     "c\nd:    e\n",
     ""},
    {"key_less_indented_than_the_root_mapping_written_as_read", "  a :\n b: 1\n", ""},
    {"line_between_a_mapping_and_its_parent_written_as_read", "a:\n   e b:\n x\nc:    d\n", ""},
    {"line_at_the_mapping_column_without_a_colon_written_as_read", "a:\n  b: x\n  c\nd:    e\n",
     ""},
    {"continuation_at_an_item_mapping_column_written_as_read", "- e: x\n  t\n-    y\n", ""},
    {"tag_with_a_character_outside_tags_written_as_read", "a: !$d<Df x\nb:    c\n", ""},
    {"tag_with_a_bar_written_as_read", "a: !a|b x\nb:    c\n", "", compact},
    // A tag takes a ":" glued to it in: "!a: |" is a tagged node, no key, so
    // beside other entries it is no YAML; alone it stays the tagged node.
    {"tagged_block_scalar_beside_entries_written_as_read", "a:\n  b:\n!k:c: |\n  line\n  ", "",
     [](FormatOptions& options) { options.indent_width = 4; }},
    {"tagged_flow_mapping_beside_entries_written_as_read", "!l: {a: 1,  b: 2}\ns: [c,  d]\n", ""},
    {"tagged_flow_sequence_alone_under_a_key_reindented", "k:\n    !m: [x,  y]\n",
     "k:\n  !m: [x, y]\n"},
    // An anchor takes the ":" in too, as YAML 1.2 reads its name ("&a:"),
    // where libyaml reads an anchored key: beside other entries a YAML 1.2
    // reader refuses the text; alone each reader keeps its own data.
    {"anchored_block_scalar_beside_entries_written_as_read", "&a: |\n  text\nb:    c\n", ""},
    {"anchored_flow_sequence_after_an_entry_written_as_read", "k:\n  b:    c\n  &a: [x,  y]\n", "",
     compact},
    {"tag_and_anchor_glued_to_a_colon_beside_entries_written_as_read",
     "k:\n  !t &a: |\n    x\n  b:    c\n", ""},
    {"anchored_block_scalar_alone_under_a_key_reindented", "k:\n    &a: |\n        text\n",
     "k:\n  &a: |\n    text\n"},
    // First, with nothing after its ":", it stands on the mapping of the
    // entries below to a YAML 1.2 reader, which the layout keeps.
    {"anchor_glued_to_a_first_empty_key_formatted", "- &a:\n  b:    c\n  d: e\n",
     "- &a:\n  b: c\n  d: e\n"},
    {"anchor_glued_to_a_first_key_with_a_value_below_written_as_read", "&a:\n  x: 1\nb:   c\n", ""},
    {"anchor_glued_to_a_later_empty_key_written_as_read", "b:   c\n&a:\nd: e\n", ""},
    // An alias glued to a ":" names another anchor to each reader; an alias
    // key keeps the blank before its ":".
    {"alias_glued_to_a_key_colon_written_as_read", "- &a x\n- *a:    y\n", ""},
    {"alias_key_of_a_flow_mapping_keeps_its_blank", "a: &a x\nc: {*a  : d,  e: f}\n", "", compact},
    {"alias_value_of_a_flow_mapping_formatted", "a: &a x\nc: {k: *a, e:   f}\n",
     "a: &a x\nc: {k: *a, e: f}\n"},
    // Text after the closing bracket of a flow value over lines, in a
    // later document: the whole stream is written as read.
    {"text_after_a_flow_value_over_lines_in_a_later_document_written_as_read",
     "e:   f\n---\nc: [b,\n  d]x\n", ""},
    {"flow_key_over_lines_in_a_later_document_written_as_read", "e:   f\n---\n[b,\n  d]: x\n", ""},
    // A value that opens with a mapping indicator is no YAML, also where
    // brackets run over lines after it: the whole file is written as read.
    {"value_opening_with_a_mapping_indicator_before_brackets_over_lines_written_as_read",
     "b:\n e\nc:\n n: : {\n }\n", ""},
    // A plain flow item that must be quoted and holds both quote kinds takes
    // the block form its single-quoted form would take on the next run.
    {"plain_item_with_both_quote_kinds_expanded_into_a_literal_block",
     "k: [\xC2\xA0'\"two\"three']\n", "k:\n  - |-\n    \xC2\xA0'\"two\"three'\n",
     [](FormatOptions& options) {
         options.line_width = 20;
         options.compact = true;
     }},
    // A scalar inside brackets ends where they close: a line below is a root.
    {"text_below_a_root_flow_mapping_written_as_read", "{a: b} \n   -Aa ", ""},
    {"text_below_a_root_flow_sequence_written_as_read", "[a,  b]\n  c\n", ""},
    // The key of a pair in a flow sequence stands on one line.
    {"flow_sequence_pair_key_over_lines_written_as_read", "a: [te\n o: x\n]\nb:    c\n", "",
     compact},
    {"flow_sequence_pair_collection_key_over_lines_written_as_read", "a: [[te,\n o]: x\n]\n", "",
     compact},
    {"flow_sequence_pair_key_below_its_tag_written_as_read", "a: [!t\n o: x\n]\n", "", compact},
    {"flow_sequence_pair_colon_below_its_key_written_as_read", "a: [\"k\"\n  : x]\nb:    c\n", ""},
    // The key of a flow mapping entry stands on the line of its ":" too, as
    // libyaml and PyYAML read it (YAML 1.2 allows it over lines): the text
    // they refuse is written as read. Without a ":" after it, it is read.
    {"flow_mapping_key_over_lines_written_as_read", "a: {multi\n  line: 1}\nb:    c\n", "",
     compact},
    {"flow_mapping_tagged_key_over_lines_written_as_read",
     "flow: { !md  1.5r\n  ==a: 1,[true, ~]}\nseq: [1, \"two\", 'three']\n", "", compact},
    {"flow_mapping_colon_below_its_key_written_as_read", "a: {\"foo\"\n  : bar}\nb:    c\n", ""},
    {"flow_mapping_key_over_lines_without_a_value_kept", "a: {multi\n  line, b: c}\nb:    c\n",
     "a: {multi\n  line, b: c}\nb: c\n"},
    // A flow value whose brackets close but which is no YAML, under a key
    // of a nested mapping, with a later line left of that mapping.
    {"refused_flow_value_in_a_nested_mapping_written_as_read",
     "a: \nb:\n  c: [k: \n    v:\n  c: [x, y]\nx, y]\n", "", compact},
    {"refused_flow_value_in_a_nested_mapping_over_lines_written_as_read",
     " L     - description: \n -kip.4   -- b:\n      c: [D L     - description: \n"
     "          -- b:\n      c: [x, y]\nx, y]\n",
     "", compact},
    {"two_tags_in_a_flow_sequence_written_as_read", "[!;!s\n !!str eq ]\n", ""},
    {"two_tags_on_an_item_written_as_read", "- !a !b x\n-    y\n", ""},
    {"two_anchors_on_an_item_written_as_read", "- &a &b x\n-    y\n", ""},
    {"anchor_without_a_name_written_as_read", "a: &\nb:    c\n", ""},
    {"anchor_without_a_name_on_a_sequence_written_as_read", "o: &\n-   x\n", ""},
    {"secondary_tag_handle_alone_written_as_read", "a: !! x\nb:    c\n", ""},
    {"named_tag_handle_alone_written_as_read", "a: !e! x\nb:    c\n", "", compact},
    // libyaml reads "!O_!" as an undeclared named handle, YAML 1.2 a suffix
    // holding "!"; a "!" after other characters stays in the suffix.
    {"tag_handle_name_with_an_underscore_written_as_read", "- !O_!!str cb \n-    y\n", ""},
    // Text left of a block scalar's body on a "---" line ends the scalar and
    // is no YAML; a comment line may follow.
    {"text_after_a_block_scalar_on_a_marker_line_written_as_read", "e:    f\n--- >\n a\nb\n", ""},
    {"text_left_of_a_block_scalar_indentation_digit_written_as_read", "e:    f\n--- |2\n  a\n b\n",
     ""},
    {"comment_after_a_block_scalar_on_a_marker_line_kept", "e:    f\n--- >\n a\n# c\n",
     "e: f\n--- >\n a\n# c\n"},
    // A comment glued to a quoted scalar's closing quote is no comment.
    {"comment_glued_to_a_quoted_root_written_as_read", "'a\nL\n# fmt: compact\n'#\n", ""},
    {"tag_suffix_holding_a_bang_formatted", "- !a.b!c x\n-    y\n", "- !a.b!c x\n- y\n"},
    {"text_after_a_document_end_marker_written_as_read", "a:   b\n... e\n", ""},
    {"item_mapping_key_left_of_its_column_written_as_read", "-   a: x\n  y: z\n", ""},
    {"no_break_space_after_a_flow_value_written_as_read", "a: [b]\xC2\xA0\nc:    d\n", ""},
    {"plain_line_after_a_comment_ending_a_value_written_as_read", "k:\n  aa #c\n  bb\n", ""},
    {"plain_line_after_a_comment_ending_an_item_written_as_read", "- a  #\n a\n", ""},
    {"block_scalar_empty_line_wider_than_its_text_written_as_read", "a: |\n    \n   b\nc:    d\n",
     ""},
    {"block_scalar_header_of_other_characters_on_a_marker_line_written_as_read", "a \n--- |}\n",
     ""},
    {"bracket_never_closed_on_a_marker_line_written_as_read", "a \n--- [\n", ""},
    {"verbatim_tag_never_closed_written_as_read", "a: !<x b\nc:   d\n", ""},
    {"anchor_holding_a_brace_written_as_read", "a: &{ f\nc:   d\n", ""},
    {"bracket_never_closed_below_an_item_written_as_read", "a: \n-\n {\n", ""},
    {"root_after_an_item_before_two_end_markers_written_as_read", "- \n.\n...\n...\n", ""},
    {"blank_between_a_block_indicator_and_its_digit_written_as_read", "a: | 9\nb:    c\n", ""},
    {"two_anchors_over_two_lines_written_as_read", "- & &x\n  k:    v\n", ""},
    {"undeclared_named_tag_handle_written_as_read", "a: !m!l l\nb:    c\n", ""},
    {"flow_item_written_as_nothing_written_as_read", "a: [1, , 2]\nb:    c\n", ""},
    {"flow_entry_written_as_nothing_written_as_read", "a: {x: 1, , y: 2}\nb:    c\n", ""},
    {"unknown_escape_in_a_double_quoted_item_written_as_read",
     "- e: o and lines\n-   \"double \\V \"\n", ""},
    {"short_hex_escape_written_as_read", "a: \"\\x4\"\nb:    c\n", ""},
    {"two_tags_alone_after_a_key_written_as_read", "c: !a !b\n  x\nd:    e\n", ""},
    // A flow collection below properties alone may carry its own: a tag
    // and an anchor make one node, two tags or two anchors no YAML.
    {"two_tags_over_two_lines_before_a_flow_mapping_written_as_read",
     "bc:   x\nd: !t\n  !u {f: g}\n", ""},
    {"two_anchors_over_two_lines_before_a_flow_sequence_written_as_read", "- &a\n  &b [f]\n-   x\n",
     ""},
    {"anchor_above_a_tagged_flow_sequence_formatted", "- &a\n  !t [f,   g]\n-   *a\n",
     "- &a\n  !t [f,   g]\n- *a\n"},
    {"comment_inside_a_plain_scalar_over_lines_written_as_read", "- a\n \n - #c\n - b   \n", ""},
    {"block_scalar_line_left_of_its_text_written_as_read", "k: |\n    oo\n  x\nj:   y\n", ""},
    {"percent_without_two_hex_digits_in_a_tag_written_as_read", "- !:%TAG  m\\ F: \n-    c\n", ""},
    {"percent_at_a_verbatim_tag_end_written_as_read", "a:    b\nc: !<x%4> d\n", ""},
    {"bracket_closing_one_of_the_other_kind_over_lines_written_as_read",
     "a:    b\n---\nc: {d \n---\n e]\n", ""},
    {"refused_tag_alone_on_a_document_marker_line_written_as_read", "a:    b\n--- !,i.\n", ""},
    {"two_anchors_alone_on_a_document_marker_line_written_as_read", "a:    b\n--- &x &y\n", ""},
    {"tag_alone_with_a_blank_after_a_root_written_as_read", "a:\n    b\n!t \n---\nc:    d\n", ""},
    {"refused_tag_alone_after_a_key_written_as_read", "a:    b\nc: !a{}\n   x\n", ""},
    {"tag_holding_brackets_before_a_second_tag_written_as_read", "- !a[]c !b e\n-    x\n", ""},
    {"anchor_holding_a_comma_before_a_second_anchor_written_as_read",
     "a: &u,A: &x {k: v}\nb:    *x\n", ""},
    {"bad_block_header_below_a_lone_tag_written_as_read", "- !t\n |--\n-    x\n", ""},
    {"indicator_below_a_lone_tag_written_as_read", "a: !t\n  @x\nb:    c\n", ""},
    {"key_over_two_lines_below_a_lone_anchor_written_as_read",
     "foo: &foo\n  o\n   e: 2\nb: &q\n     <<: *q\n", ""},
    {"alias_below_a_lone_anchor_written_as_read", "a: &x\n  *y\nb:    c\n", ""},
    {"item_after_a_directive_below_a_scalar_written_as_read", "o\n# fmt: skip\n-\nc:    d\n", ""},
    {"text_under_a_directive_after_a_plain_item_written_as_read",
     "- !md a\tb\n\n# fmt: skip\n  A\n", ""},
    {"scalar_after_a_sequence_a_directive_split_written_as_read", "-    a\n# fmt: skip\n- c\nOb\n",
     ""},
    {"scalar_under_a_directive_then_a_second_root_written_as_read",
     "- !md a\tb\n\n# fmt: skip\n  A !md .o\n\n# fmt: skip\n  A\nOb\n", ""},
    // TAB indentation keeps the region as read with a directive comment in
    // it too, the TAB on the directive's own line included
    {"tab_indented_lines_beside_a_directive_written_as_read",
     "l:\n\tb: 1\nc:    d\n# fmt: skip\ne: 1\n", ""},
    {"tab_before_a_directive_comment_written_as_read", "list:\n \t # fmt: off\nlost:\n-   a\n", ""},
    // A second tag or anchor above a node's own is found past comment lines
    {"two_tags_apart_by_a_comment_line_written_as_read", "a:    x\nHa: !a\n  #\n   !b z\n", ""},
    {"two_anchors_apart_by_comments_written_as_read", "a:    x\nHa: &a # c\n  # d\n\n   &b z\n",
     ""},
    // ...also where the comment ends in a flow indicator
    {"two_tags_apart_by_a_comment_ending_in_a_brace_written_as_read", "a:    x\ne: ! #{\n ! \n",
     ""},
    {"two_anchors_apart_by_comments_ending_in_brackets_written_as_read",
     "- a:    x\n- &a #[\n  # ]\n  &b z\n", ""},
    // A bracket closed only past a document marker makes no node
    {"bracket_closed_past_a_document_marker_written_as_read", "- ec: [\n---\nY]\n---\nk:    v\n",
     ""},
    {"yaml_directive_without_a_document_marker_written_as_read",
     "%YAML 1.2\n-    a\n# fmt: skip\n-    b\n", ""},
    // A directive line YAML readers refuse keeps the file as read, whatever
    // the directive comments in it; a valid one after a "..." does not
    {"yaml_directive_without_a_version_beside_a_directive_comment_written_as_read",
     "%YAML \n--- #fmt:\nt ", ""},
    {"yaml_directive_without_a_version_above_fmt_off_written_as_read", "%YAML \n--- # fmt: off\nt ",
     ""},
    {"yaml_directive_of_another_major_version_written_as_read",
     "%YAML 2.0\n---\n-    a\n# fmt: skip\n-    b \n", ""},
    {"second_yaml_directive_written_as_read",
     "%YAML 1.2\n%YAML 1.2\n---\n-    a\n# fmt: skip\n-    b\n", ""},
    {"tag_directive_without_a_prefix_written_as_read",
     "%TAG !e!\n---\n-    a\n# fmt: skip\n-    b\n", ""},
    {"directive_after_a_document_left_open_written_as_read",
     "a:   1\n%YAML 1.2\n---\nb:   2\n# fmt: skip\nc:   d\n", ""},
    {"directive_after_an_ended_document_formatted",
     "a:   1\n...\n%YAML 1.2\n---\nb:   2\n# fmt: skip\nc:   d\n",
     "a: 1\n...\n%YAML 1.2\n---\nb: 2\n# fmt: skip\nc:   d\n"},
    // A flow value over lines on an item's mapping line is kept as read: the
    // nodes that begin in it are judged still
    {"alias_without_a_name_in_a_value_kept_as_read_written_as_read", "t: \nt:\n- b: [b: *\n]", ""},
    {"alias_of_no_anchor_in_a_value_kept_as_read_written_as_read", "t:\n- b: [b: *x\n]\nc:   d\n",
     ""},
    {"indicator_or_anchor_without_a_name_in_a_value_kept_as_read_written_as_read",
     "t:\n- b: [b: @x,\n  &]\nc:   d\n", ""},
    {"mapping_indicator_in_a_value_kept_as_read_written_as_read", "t:\n- b: [a: 1: 2\n]\nc:   d\n",
     ""},
    {"bracket_after_a_quoted_root_over_lines_written_as_read", "'x'{a\n}\n---\nfoo:   x\n", ""},
    // A root block scalar on a "---" line is kept as read; a tag there that
    // no reader takes keeps the later documents as read too
    {"tag_handle_alone_before_a_block_header_on_a_marker_line_written_as_read",
     "--- !! |\n--- E \n", ""},
    {"tag_of_other_characters_before_a_block_header_on_a_marker_line_written_as_read",
     "--- !a< >\n  x\n--- E \n", ""},
    // A plain key may not begin with a block scalar's header
    {"block_header_as_a_key_before_a_value_kept_as_read_written_as_read", "t:\n- |: [\n]\nc:   d\n",
     ""},
    // An anchor in a comment names nothing: the alias under it has no anchor
    {"alias_of_an_anchor_in_a_comment_in_a_value_kept_as_read_written_as_read",
     "- s: [a, # &x\n  *x]\n---\na:    1\n", ""},
    {"alias_of_an_anchor_in_a_value_kept_as_read_formats_the_rest",
     "- s: [&x a,\n  *x]\n---\na:    1\n", "- s: [&x a,\n  *x]\n---\na: 1\n"},
    // A node takes one anchor and one tag: a second one there is no YAML
    {"two_anchors_before_a_block_header_on_a_marker_line_written_as_read",
     "--- &a &b |\n  x\n--- E \n", ""},
    {"two_tags_before_a_block_header_on_a_marker_line_written_as_read",
     "--- !a !b |\n  x\n--- E \n", ""},
    {"anchor_and_tag_before_a_block_header_on_a_marker_line", "--- &a !t |\n  x\n--- E \n",
     "--- &a !t |\n  x\n--- E\n"},
    {"verbatim_tag_holding_a_bracket_written_as_read", "- !<a<b> \n- c:   d\n", ""},
    {"pair_in_a_value_kept_as_read", "t:\n- b: [a: 1,\n]\nc:   d\n", "t:\n- b: [a: 1,\n]\nc: d\n"},
    {"alias_of_an_anchor_in_a_value_kept_as_read",
     "t:\n- b: [&x b: *x, \"*\", a * b, # *\n]\nc:   d\n",
     "t:\n- b: [&x b: *x, \"*\", a * b, # *\n]\nc: d\n"},
    // Outside a flow collection a brace is a character of the tag before an
    // alias, which holds no properties
    {"tag_holding_a_brace_before_an_alias_written_as_read", "a: &x\nc: !{ *x\nd:    e\n", ""},
    // A key indicator glued to the flow indicator after it is no YAML
    {"key_indicator_glued_to_a_comma_in_a_flow_sequence_written_as_read", "a:   b\nc: [F,?]\n", ""},
    {"key_indicator_glued_to_a_brace_in_a_flow_mapping_written_as_read", "a:   b\nc: {a: 1,?}\n",
     ""},
    {"no_break_space_after_a_block_header_written_as_read", "a: |\xC2\xA0\n  x\nb:    c\n", ""},
    {"document_after_a_byte_order_mark_root_written_as_read", "\xEF\xBB\xBF-\na\n---\nb:    c\n",
     ""},
    // A no-break space is text to a YAML reader, not white space: after "---"
    // it is a root scalar, which a line below goes on with
    {"no_break_space_after_a_document_marker_is_a_root", "--- \xc2\xa0\n", "--- '\xc2\xa0'\n"},
    {"no_break_space_root_going_on_below_its_marker_written_as_read", "a: 1\n--- \xc2\xa0\nab\tc\n",
     ""},
    // A flow root on a "---" line written in block form starts below it
    {"flow_root_on_a_marker_line_expanded_below_it", "a \n--- [a,\n b]\n", "a\n---\n- a\n- b\n"},
    // ... while their valid neighbours are still formatted
    {"plain_below_a_lone_tag_keeps_its_neighbours_formatted", "a: !t\n  x\nb:    c\n",
     "a: !t\n  x\nb: c\n"},
    {"yaml_directive_before_a_document_marker_and_a_directive_comment",
     "%YAML 1.2\n# c\n\n---\n-    b\n# fmt: skip\n-  c\n",
     "%YAML 1.2\n# c\n\n---\n- b\n# fmt: skip\n-  c\n"},
    {"directive_splitting_an_indented_mapping", "a:\n  b:   1\n# fmt: skip\n  c:   2\nd:   3\n",
     "a:\n  b: 1\n# fmt: skip\n  c:   2\nd: 3\n"},
    {"plain_continuation_right_of_its_mapping", "a:\n  b: x\n   c\nd:    e\n",
     "a:\n  b: x\n   c\nd: e\n"},
    {"plain_continuation_right_of_an_empty_column", "k:\n      aa\n   bb\nj:    c\n",
     "k: aa\n   bb\nj: c\n"},
    {"tags_of_uri_characters", "a: !x-y%21 1\nb: !!str   c\nd: !<tag:a,2000:x> e\n",
     "a: !x-y%21 1\nb: !!str c\nd: !<tag:a,2000:x> e\n"},
    {"dash_key_in_a_flow_mapping", "{-: 1}\n", "{'-': 1}\n"},
    // An empty explicit key keeps the blank after its "?"
    {"empty_explicit_key_in_a_flow_sequence", "[ ?  ,   a, ?   ]\n", "[? , a, ? ]\n"},
    // A quoted document marker keeps its quotes as a root, indented too,
    // where a line " ---" would be a marker; as a value it needs none
    {"quoted_marker_text_as_an_indented_root", " \"---\"\n", "", compact},
    {"quoted_marker_text_as_a_value", "b:   '--- x'\n", "b: --- x\n"},
    // A ": " inside a quoted scalar is text, on a line of its own too
    {"colon_and_blank_inside_a_double_quoted_root", "\"x \\\"y\\\": [c]\"\n", "'x \"y\": [c]'\n"},
    {"colon_and_blank_inside_a_double_quoted_value_below", "a:\n  \"x \\\"y\\\": [c]\"\n",
     "a: 'x \"y\": [c]'\n"},
    {"colon_and_blank_inside_a_quoted_flow_item_line", "a: [\n  \"x \\\"y\\\": z\", b]\n",
     "a:\n  - 'x \"y\": z'\n  - b\n"},
    {"tab_before_a_negative_number_item", "-\t-1\n", "- -1\n"},
    {"alias_after_its_anchor", "a:   &x 1\nb: [*x]\n", "a: &x 1\nb: [*x]\n"},
    // A null key of a compact mapping is written "null", which every reader
    // reads as null (quoted it would be the empty string)
    {"null_key_of_a_compact_mapping", ": a\nb: c\n", "{null: a, b: c}\n", compact},
    {"explicit_null_key_of_a_compact_mapping", "? \n: a\nb: c\n", "{null: a, b: c}\n", compact},
    {"null_key_of_a_compact_item_mapping", "- : a\n  b: c\n", "[{null: a, b: c}]\n", compact},
    // The Markdown of a tagged plain scalar is its lines as written: the
    // indented line under a lazy line goes on with that paragraph, filled
    // onto it, so it keeps no wide marker that the next run would narrow
    {"markdown_plain_scalar_with_an_indented_lazy_line_under_a_wide_item",
     "!md a\n*  t\n+l\nx\n  e\n", "!md |\n  a\n  - t\n  +l\n  x e\n"},
    {"expanded_sequence_under_an_item_line_key_stands_at_the_key", "k:\n  - a: 1\n    b: [a]\n",
     "k:\n  - a: 1\n    b:\n    - a\n", line_width(8)},
};

INSTANTIATE_TEST_SUITE_P(FileRows, YamlGolden, ::testing::ValuesIn(kCases), yaml_golden_row_name);

} // namespace
} // namespace core_yaml_format_golden_test
} // namespace tovrin
