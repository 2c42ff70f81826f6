// Formatting that must keep the data: block scalar bodies that a rewrite
// writes never take in a comment line that follows them, a block scalar on a
// "---" line is kept with its body, line and paragraph separators never go
// raw into a block body, and a root that continues the root before it keeps
// its column. Every row also checks that formatting the output again leaves
// it unchanged.
#include "core/yaml/format_golden_fixture.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_value_keeping_golden_test {
namespace {

const auto prose = [](std::uint64_t width) {
    return [width](FormatOptions& options) { options.prose_width = width; };
};

const YamlGoldenRow kCases[] = {
    // A comment line at or right of the column a body would be written at.
    {"long_scalar_kept_over_a_deeper_comment", "k: aaaa bbbb cccc dddd eeee\n  # c\nn: 1\n", "",
     prose(10)},
    {"long_scalar_kept_over_a_comment_after_blanks", "k: aaaa bbbb cccc\n\n    # c\n", "",
     prose(10)},
    {"long_scalar_folded_over_a_shallower_comment", "a:\n  k: aaaa bbbb cccc\n # c\n",
     "a:\n  k: >-\n    aaaa bbbb\n    cccc\n # c\n", prose(10)},
    {"quoted_kept_over_a_deeper_comment", "k: \"a\\nb\"\n  # c\n", ""},
    {"literal_body_keeps_its_column_over_a_comment", "a:\n    k: |\n        x\n    # c\nn: 1\n",
     "a:\n  k: |\n        x\n    # c\nn: 1\n"},
    {"literal_body_moves_left_of_a_comment", "a:\n    k: |\n        x\n   # c\n",
     "a:\n  k: |\n    x\n   # c\n"},
    {"digit_body_keeps_its_column_over_a_comment", "a:\n    k: |2\n          x\n    # c\n",
     "a:\n  k: |4\n          x\n    # c\n"},
    {"digit_body_moves_left_of_a_comment", "a:\n    k: |2\n          x\n   # c\n",
     "a:\n  k: |2\n        x\n   # c\n"},
    {"refolded_body_keeps_its_column_over_a_comment",
     "a:\n    k: >\n        aaaa bbbb cccc dddd\n    # c\n",
     "a:\n  k: >\n        aaaa bbbb\n        cccc dddd\n    # c\n", prose(10)},

    // A block scalar on a "---" line, with properties before its header.
    {"anchored_literal_on_marker_line", "--- &x |\n  a\n", ""},
    {"tagged_folded_on_marker_line", "--- !!str >-\n  a\n", ""},
    {"marker_block_scalar_body_at_column_0", "# fmt: off\n# fmt: on\n--- &x |\n  a\nb\n--- x\n",
     ""},
    {"tagged_root_on_marker_line_folded", "--- !!str aaaa bbbb cccc\n",
     "--- !!str >-\n  aaaa\n  bbbb\n  cccc\n", prose(4)},
    {"tagged_quoted_root_on_marker_line_to_literal", "--- !!str \"a\\nb\"\n",
     "--- !!str |-\n  a\n  b\n"},

    // U+2028 and U+2029 are line breaks to YAML 1.1 readers.
    {"line_separator_not_folded", "k: \"aaaa bbbb \xE2\x80\xA8 cccc dddd\"\n",
     "k: aaaa bbbb \xE2\x80\xA8 cccc dddd\n", prose(10)},
    {"paragraph_separator_not_made_literal", "k: \"a\\u2029b\\nc\"\n",
     "k: \"a\xE2\x80\xA9"
     "b\\nc\"\n"},

    // A root that stands at a column other than 0.
    {"root_continuing_a_value_keeps_its_column", "k:\n      aa\n   bb\n", "k: aa\n   bb\n"},
    {"indented_root_scalar_keeps_its_column", "---\n  aaa\n  bbb\n", ""},
    {"indented_root_flow_keeps_its_column", "---\n  [a,   b]\n", "---\n  [a, b]\n"},
    // Expanded, it writes its lines at that column, the first one too.
    {"indented_root_flow_expanded_at_its_column", " [aaaa bbbb, {c: dddd eeee}]\n",
     " - aaaa bbbb\n - c: dddd eeee\n", [](FormatOptions& options) { options.line_width = 12; }},

    // A quote inside a plain word is a plain character: a comment after it
    // stays a comment and a flow collection around it keeps its entries.
    {"apostrophe_before_a_comment", "k:   it's # c\n", "k: it's # c\n"},
    {"apostrophe_after_a_blank_inside_a_plain_value", "k: don 't # c\n", ""},
    {"quoted_apostrophe_value_before_a_comment", "description: \"Don't use this\" # deprecated\n",
     "description: Don't use this # deprecated\n"},
    {"apostrophe_inside_a_flow_mapping", "a: {b: it's x,   c: d}\n", "a: {b: it's x, c: d}\n"},
    {"apostrophe_before_a_closing_brace", "x: {d:   it's}\n", "x: {d: it's}\n"},
    {"apostrophe_in_a_flow_sequence", "k: [a,   it's] # c\n", "k: [a, it's] # c\n"},
    {"apostrophe_in_a_key_with_a_flow_value", "it's:   {}\n", "it's: {}\n"},
    // A quote after a ":" inside a plain key opens nothing; after a quoted
    // key it opens the value.
    {"apostrophes_around_a_colon_in_a_flow_key", "k: {a':'o:   1}\n", "k: {a':'o: 1}\n"},
    {"quoted_flow_key_and_value_around_a_colon", "k: {'a':'o',   b: 2}\n", "k: {a: o, b: 2}\n"},
    {"escaped_quote_in_a_quoted_flow_key", "k: {'it''s':'x'}\n", "k: {it's: x}\n"},
    {"quoted_flow_scalar_after_a_quoted_key", "k: {\"a\":\"b, c\"}\n", "k: {a: \"b, c\"}\n"},
    {"tagged_quote_before_a_comment", "k: !!str 'a # b' # c\n", ""},
    {"bracket_inside_a_plain_value", "k:   a[0 # c\nn: 1\n", "k: a[0 # c\nn: 1\n"},
    {"bracket_inside_a_comment", "a:   1 # TODO: fix [x\nb:   2\n", "a: 1 # TODO: fix [x\nb: 2\n"},

    // A key holding ":" or a quote, with a flow or empty value.
    {"key_starting_with_a_dash", "-x:   {}\n", "-x: {}\n"},
    {"url_key_with_a_flow_value", "http://x:   []\n", "http://x: []\n"},
    {"key_ending_in_a_colon", "k: v\nurn:a:\n", ""},
    {"item_key_ending_in_a_colon", "k:\n  - t::\n", ""},
    {"nested_key_with_a_colon", "n:\n    a:b: [1]\n", "n:\n  a:b: [1]\n"},
    {"colon_keys_in_both_forms", "a:\n  k:v: {k:v:   false}\n", "a:\n  k:v: {k:v: false}\n"},
    {"key_holding_a_comment_lookalike", "a:b: c # d: e\n", ""},

    // A "- " or "? " line at the column of a plain scalar on its own line is
    // more of its text.
    {"root_plain_over_a_dash_line", "a\n-  r\n", ""},
    {"root_plain_over_a_question_line", "a\n?  r\nb\n", ""},
    {"nested_plain_over_a_dash_line", "k:\n  a\n  -  r\n", "k: a\n  -  r\n"},

    // Text that is not YAML is written as read, never given a structure.
    {"value_holding_a_mapping_indicator", "key:   value: other\nb:    1\n", ""},
    {"value_holding_two_mapping_indicators", "a: b: c: d\n", ""},
    {"value_ending_in_a_colon", "n:    1\nk: a:\n", ""},
    {"item_holding_a_nested_indicator", "- a: b: c\n-    d\n", ""},
    {"key_line_under_a_plain_scalar", "a\nb:    c\n", ""},
    {"sequence_then_mapping_at_one_level", "- a\nb:    c\n", ""},
    {"placeholder_line_in_a_mapping", "server:\n  host:    x\n  ...\n", ""},
    {"indented_marker_after_a_plain_value", "a:   1\n ...\n", ""},
    {"tab_indented_line", "a:\n\t- x\nb:    1\n", ""},
    {"unterminated_quote", "k: 'abc\nn:    1\n", ""},
    {"flow_line_at_its_keys_column", "a:\n  key: [x,\n  y]\nb:   1\n", ""},
    {"flow_line_at_its_items_column", "- [a,\nb]\n-   c\n", ""},
    {"flow_line_left_of_an_item_mapping_key", "- key: {a: 1,\n  b: 2}\n-   c\n", ""},
    {"flow_line_right_of_its_keys_column", "a:\n  key: [x,\n   y]\n",
     "a:\n  key:\n    - x\n    - y\n"},
    {"flow_closing_bracket_at_its_keys_column", "key: [\n  a\n]\n", "key:\n  - a\n"},
    // One flow mapping per line is a stream of records.
    {"flow_mapping_records", "{a: 1}\n{b:   2}\n", "---\n{a: 1}\n---\n{b: 2}\n"},

    // Only spaces and tabs separate a value from its comment: other white
    // space at the value's end is part of it.
    {"ideographic_space_before_a_comment", "k: a\xE3\x80\x80 # c\n", "k: 'a\xE3\x80\x80' # c\n"},
    {"ideographic_space_of_an_item_before_a_comment", "- a\xE3\x80\x80 # c\n",
     "- 'a\xE3\x80\x80' # c\n"},
    {"line_separator_before_a_comment", "k: a\xE2\x80\xA8 # c\n", "k: 'a\xE2\x80\xA8' # c\n"},
    {"spaces_and_tabs_before_a_comment", "k: a \t # c\n", "k: a # c\n"},

    // A key that reads as a document marker at a line's start is quoted
    // there when its flow mapping is written in block form.
    {"marker_like_key_of_an_expanded_root_mapping", "{\"--- x\": 1, \"... y\": 2}\n",
     "\"--- x\": 1\n\"... y\": 2\n", [](FormatOptions& options) { options.line_width = 10; }},
    {"marker_like_key_of_an_expanded_nested_mapping", "k: {\"--- x\": 1, \"b\": 2}\n",
     "k:\n  --- x: 1\n  b: 2\n", [](FormatOptions& options) { options.line_width = 10; }},
    {"marker_like_key_kept_inline", "{\"--- x\": 1}\n", "{--- x: 1}\n"},

    // A key too long for an implicit key (readers refuse one over 1,024
    // characters) gets "? " when its flow mapping is written in block form.
    {"long_key_of_an_expanded_root_mapping", "{" + std::string(1100, 'k') + ": 1, b: 2}\n",
     "? " + std::string(1100, 'k') + "\n: 1\nb: 2\n"},
    {"long_key_of_an_expanded_nested_mapping",
     "a: {" + std::string(1100, 'k') + ": [x, y], b: 2}\n",
     "a:\n  ? " + std::string(1100, 'k') + "\n  :\n    - x\n    - y\n  b: 2\n"},
    {"long_key_of_an_expanded_item_mapping", "- {\"" + std::string(1100, 'k') + "\": 1, b: 2}\n",
     "- ? " + std::string(1100, 'k') + "\n  : 1\n  b: 2\n"},
    {"long_key_with_a_value_too_wide",
     "{" + std::string(1100, 'k') + ": {c: " + std::string(90, 'v') + ", d: 1}}\n",
     "? " + std::string(1100, 'k') + "\n:\n  c: " + std::string(90, 'v') + "\n  d: 1\n"},
    {"key_of_1024_bytes_stays_implicit", "{" + std::string(1024, 'k') + ": 1}\n",
     std::string(1024, 'k') + ": 1\n"},
    {"long_explicit_key_stays_explicit", "? " + std::string(1100, 'k') + "\n:   1\n",
     "? " + std::string(1100, 'k') + "\n: 1\n"},

    // A quoted value that would become a keep ("|+") block scalar stays
    // quoted where a blank line follows it: the block would take it in.
    {"keep_block_before_a_blank_line", "a: \"x\\ny\\n\\n\"\n\nb: 1\n", ""},
    {"keep_block_before_a_line_of_spaces", "- \"x\\n\\n\"\n  \n- b\n", ""},
    {"keep_block_without_a_blank_line", "a: \"x\\ny\\n\\n\"\nb: 1\n", "a: |+\n  x\n  y\n\nb: 1\n"},
    {"clip_block_before_a_blank_line", "a: \"x\\ny\\n\"\n\nb: 1\n", "a: |\n  x\n  y\n\nb: 1\n"},
    {"keep_item_of_an_expanded_sequence_before_another_item",
     "k: [\"x\\n\\n\", " + std::string(80, 'v') + "]\n\nn: 1\n",
     "k:\n  - |+\n    x\n\n  - " + std::string(80, 'v') + "\n\nn: 1\n"},

    // A line of only spaces after a scalar written as a block scalar would be
    // a line of its body on the next run.
    {"long_scalar_not_folded_over_a_line_of_spaces", "name: a b c d e f\n  \nb: 1\n", "", prose(3)},
    {"long_scalar_folded_over_an_empty_line", "name: a b c d e f\n\nb: 1\n",
     "name: >-\n  a b\n  c d\n  e f\n\nb: 1\n", prose(3)},

    // Lone CR line endings: a line of spaces emptied after one keeps its own
    // line break, and a re-folded body keeps the endings of its blank lines.
    {"emptied_first_body_line_after_a_cr_header", "k: >\r \n    a\n", "k: >\r\r  a\n"},
    {"emptied_body_line_after_a_cr_line", "k: |\n    a\r \n    b\n", "k: |\n  a\r\r  b\n"},
    {"refolded_body_before_a_cr_blank_line", "k:\n  a: >-\n      x y\n    \r  b: 1\n",
     "k:\n  a: >-\n    x\n    y\n\r  b: 1\n", prose(1)},

    // A line of only spaces in a value: readers disagree on it inside a
    // literal block, so the value stays quoted.
    {"line_of_spaces_kept_quoted", "k: \"\\n  <p>x</p>\\n   \"\n", ""},
    {"inner_line_of_spaces_kept_quoted", "k: \"a\\n  \\nb\\n\"\n", ""},

    // Inside flow collections YAML 1.1 readers take "?" anywhere and a
    // leading ":" for indicators: such texts keep their quotes there.
    {"question_mark_in_a_flow_item", "a: [\"http://x.org/a?b=1\", \"y\"]\n", ""},
    {"leading_colons_in_flow_items", "a: [\":8080\", \"::1\", \"a:b\"]\n",
     "a: [\":8080\", \"::1\", a:b]\n"},
    {"question_mark_key_in_a_flow_mapping", "a: {\"?x\": 1}\n", ""},
    // A plain value that begins with ":" is the string YAML 1.2 reads there;
    // in flow it gets quotes, in block form it needs none.
    {"flow_value_starting_with_a_colon", "g: {f: :(g}\n", "g: {f: ':(g'}\n"},
    {"flow_value_starting_with_a_colon_made_block", "g{&a : {f: :(g}\n", "g{&a:\n  f: :(g\n",
     [](FormatOptions& options) {
         options.line_width = 1;
         options.compact = true;
     }},
    {"question_mark_in_a_block_value", "a: \"http://x.org/a?b=1\"\nb: \":8080\"\n",
     "a: http://x.org/a?b=1\nb: :8080\n"},
    // Text like a tag or an anchor inside a plain scalar is text, and a
    // quote after it opens nothing.
    {"tag_like_text_before_a_quote_in_a_flow_sequence", "k: [a ! \"b,   c]\n", "k: [a ! \"b, c]\n"},
    {"tag_like_text_before_a_quote_made_compact", "- a !' \"\n- c\n", "[a !' \", c]\n",
     [](FormatOptions& options) { options.compact = true; }},
    {"plain_question_mark_moved_into_a_flow_sequence", "a:\n  - x?\n  - y\n", "a: ['x?', y]\n",
     [](FormatOptions& options) { options.compact = true; }},

    // A comment line at the column of the item or entry it stands above
    // moves with it.
    {"comment_above_a_sequence_moving_left",
     "x:\n  ignore:\n      # why\n      - dep: a\n"
     "      # two\n      - dep: b\n",
     "x:\n  ignore:\n    # why\n    - dep: a\n    # two\n    - dep: b\n"},
    {"comment_above_a_root_sequence_moving_left", "ignore:\n    # why\n    - dep: a\n",
     "ignore:\n  # why\n  - dep: a\n"},
    {"comment_above_a_mapping_moving_left", "a:\n    # c\n    b: 1\n    # d\n    c: 2\n",
     "a:\n  # c\n  b: 1\n  # d\n  c: 2\n"},
    {"comment_at_another_column_stays", "a:\n      # c\n    b: 1\n", "a:\n      # c\n  b: 1\n"},
    {"comment_above_an_item_mapping_entry", "-     a: 1\n      # c\n      b: 2\n",
     "- a: 1\n  # c\n  b: 2\n"},
    // ... but a key right of the column of the mapping begun on the item
    // line is no YAML, and is written as read
    {"comment_above_a_key_right_of_its_item_mapping", "- a: 1\n      # c\n      b: 2\n", ""},
    {"comment_moving_with_an_entry_after_a_block_body",
     "a:\n    k: |\n        x\n    # c\n    n: 1\n", "a:\n  k: |\n    x\n  # c\n  n: 1\n"},

    // Outputs that a second run changed.
    {"empty_markdown_value_at_the_end_without_a_line_break", "a: !md ", "a: !md \"\""},
    {"empty_markdown_value_keeps_its_line_break", "a: !md\n", "a: !md \"\"\n"},
    {"unsafe_plain_value_holding_both_quote_kinds", "k: it's\t\"x\"\tyy\n",
     "k: |-\n  it's\t\"x\"\tyy\n"},
    {"unsafe_plain_value_holding_both_quote_kinds_compact",
     "k: it's\t\"x\"\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\tq\tr\ts\tt\tu\n",
     "k: |-\n  it's\t\"x\"\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\tq\tr\ts\tt\tu\n",
     [](FormatOptions& options) { options.compact = true; }},
    // An item holding a sequence on its line, at the end of a file without
    // a final line break: the nested sequence starts on the next line, as
    // it does with one.
    {"nested_item_on_the_last_line_without_a_line_break", "- - ab", "-\n  - ab"},
    {"nested_markdown_item_on_the_last_line_without_a_line_break", "x:\n- - !md ab",
     "x:\n  -\n    - !md |\n      ab\n"},
    // Markdown in a plain value, written as a block, loses the blanks that
    // end its lines as the block's Markdown would on the next run.
    {"markdown_value_drops_blanks_ending_a_copied_line", "!md m!\n~  2. x\n   . y m! \n~\n",
     "!md |\n  m!\n  ~  2. x\n     . y m!\n  ~\n"},
    // YAML folds away the blanks that end a plain value's lines, so its
    // Markdown has no hard break there.
    {"markdown_plain_value_has_no_blanks_ending_its_lines", "!md first  \n  second\n",
     "!md |\n  first second\n"},
    // A Markdown value wrapped into a block in a file with mixed line
    // endings: every body line ends like the header line.
    // A Markdown value written from its document drops the blanks that end
    // its lines, as the block it becomes does on the next run.
    {"markdown_document_value_drops_blanks_ending_its_lines", "!md m\n~  U\n\n  ` \n    ]",
     "!md |\n  m\n  ~  U\n\n    `\n      ]\n"},
    // Blank lines after a folded value, ended by lone CRs, stay as many.
    {"refolded_value_before_blank_lines_ended_by_lone_crs", ">-\n  a b\n\r\r", ">-\n  a\n  b\n\r\r",
     [](FormatOptions& options) { options.prose_width = 1; }},
    // An escaped backtick before an emphasis pair that holds code spans:
    // the pair is one word wherever the lines break.
    {"markdown_value_with_an_escaped_backtick_before_an_emphasis_pair",
     "- !md Text \\`_``a````b````\\`_ cc ``d````e````\\``_``\\`` text.\n",
     "- !md |\n  Text\n  \\`_``a````b````\\`_ cc ``d````e````\\``_``\\``\n  text.\n",
     [](FormatOptions& options) { options.wrap = *parse_wrap_mode("20"); }},
    // A Markdown block of blanks alone keeps its line at the end of a file
    // without a final line break, as it does with one.
    {"markdown_block_of_blanks_at_the_end_without_a_line_break", "k: !md |\n  ", "k: !md |\n\n"},
    // A Markdown block that ends the file without a line break gets its
    // header's line ending, and its filled lines end with it too, as they
    // do on the next run.
    {"markdown_block_at_the_end_without_a_line_break_fills_with_its_header_ending",
     "a: 1\nb: 2\nk: !md |\r\n  aaaa bbbb cccc",
     "a: 1\nb: 2\nk: !md |\r\n  aaaa\r\n  bbbb\r\n  cccc\r\n",
     [](FormatOptions& options) { options.wrap = *parse_wrap_mode("4"); }},
    {"markdown_block_at_the_end_with_a_lone_cr_fills_with_its_header_ending",
     "k: !md |\n  aaaa\r  bbbb cccc", "k: !md |\n  aaaa\n  bbbb\n  cccc\n",
     [](FormatOptions& options) { options.wrap = *parse_wrap_mode("4"); }},
    {"wrapped_markdown_value_ends_its_lines_like_its_header", "k: !md aaaa\n  bbbb cccc\r\n",
     "k: !md |\r\n  aaaa\r\n  bbbb\r\n  cccc\r\n",
     [](FormatOptions& options) { options.wrap = *parse_wrap_mode("4"); }},

    // Items nested on one line whose text is copied: the outer items'
    // markers are written once, and the kept line stands whole.
    {"explicit_key_mapping_in_a_sequence_on_an_item_line", "- - ? x\n", ""},
    {"explicit_key_mapping_under_nested_items_on_one_line", "- - - ? x\n", "-\n  - - ? x\n"},
    {"explicit_key_mapping_below_a_nested_item", "-\n  -  - ?\n", ""},
    {"kept_sequence_on_an_item_line_after_two_spaces", "-  - ? x\n", ""},
    {"kept_sequence_on_an_item_line_with_a_wide_marker", "- -  ? x\n", ""},

    // A form feed or vertical tab makes a YAML reader refuse the whole
    // stream: the region is written as read. Read as white space, a form
    // feed once gained a space in front of it on every run, and one before
    // text was dropped.
    {"form_feed_behind_a_space_kept", " \f", ""},
    {"vertical_tab_behind_a_space_kept", " \v", ""},
    {"form_feed_before_text_kept", "k:  \fx\n", ""},

    // A key of properties alone keeps what stands between it and its ":",
    // which after a tag or an anchor would be read as part of its name.
    {"key_of_a_tag_alone_before_a_flow_value", "t:\n !m : [x]\n", "t:\n  !m : [x]\n"},
    {"key_of_an_anchor_alone_before_a_flow_value", "&a : [x]\n", ""},
    {"tag_glued_to_a_colon_kept", "k:\n    !m: [x]\n", "k:\n  !m: [x]\n"},
    // On a sequence item's line the same node is the item's to a YAML
    // reader: rewritten as a key's value, a quoted scalar became a literal
    // block at a key's indentation that the next run moved.
    {"tag_glued_to_a_colon_on_an_item_line_written_as_read", "-  !m: \"qu;0ed\\n\"\n", ""},
    {"tag_glued_to_a_colon_in_a_nested_item_written_as_read", "- - !m: \"a\\nb\"\n", ""},

    // ": ? x" after an explicit key holds a mapping, not the text "? x".
    {"explicit_key_mapping_on_a_colon_line", "? k\n: ? x\n", ""},
    {"explicit_key_mapping_on_a_colon_line_with_more_entries", "? k\n: ? x\n  : y\n  z: 1\n", ""},

    // A key that no plain scalar can be is not YAML: never put in braces.
    {"key_starting_with_a_flow_collection_not_made_compact", "f:\n  {a}# b: c\n", "",
     [](FormatOptions& options) { options.compact = true; }},
    {"key_starting_with_an_indicator_not_made_compact", "f:\n  |a: c\n  ,b: d\n", "",
     [](FormatOptions& options) { options.compact = true; }},
    {"tagged_unsafe_plain_value_holding_both_quote_kinds", "k: !!str a\t'b\t\"c\n",
     "k: !!str |-\n  a\t'b\t\"c\n"},
    {"flow_item_holding_a_tab_fitting_its_line", "k: [1\t1]\n", "k: [\"1\\t1\"]\n"},
    // Its escaped form would not fit, and without a TAB the next run would
    // expand it: written as read.
    {"flow_item_holding_a_tab_too_wide_once_escaped", "k: [1\t1]\n", "",
     [](FormatOptions& options) { options.line_width = 10; }},
    {"flow_item_holding_a_tab_under_an_item", "- - [1\t1]\n", "-\n  - [1\t1]\n",
     [](FormatOptions& options) { options.line_width = 8; }},

    // Items of a flow collection written in block form are quoted as block
    // values are, not as they were inside the brackets.
    {"expanded_item_with_a_leading_no_break_space", "kkkkkkkkkkkkkkkkkk: [\xC2\xA0x- y, b]\n",
     "kkkkkkkkkkkkkkkkkk:\n  - '\xC2\xA0x- y'\n  - b\n",
     [](FormatOptions& options) { options.line_width = 20; }},
    {"expanded_value_with_a_leading_no_break_space", "kkkkkkkkkkkkkkkkkk: {a: \xC2\xA0x}\n",
     "kkkkkkkkkkkkkkkkkk:\n  a: '\xC2\xA0x'\n",
     [](FormatOptions& options) { options.line_width = 20; }},

    // Blank lines inside the brackets of a flow collection written in block
    // form are gone with the brackets: no line of spaces follows the value.
    {"expanded_item_folded_over_spaces_inside_the_brackets", "k: [a b\n   \n  ]\nj: 1\n",
     "k:\n  - >-\n    a\n    b\nj: 1\n", prose(1)},
    {"expanded_value_folded_over_spaces_before_a_comma", "k: {x: a b\n   \n  , y: c}\n",
     "k:\n  x: >-\n    a\n    b\n  y: c\n", prose(1)},
    {"scalar_kept_over_spaces_after_the_brackets", "k: [a b\n  ]\n   \nj: 1\n",
     "k:\n  - a b\n   \nj: 1\n", prose(1)},

    // A block written for a Markdown value would take in the line of spaces
    // after it, even past empty lines, and the next run would drop it.
    {"markdown_value_before_a_last_line_of_spaces", "!md x\n  ", ""},
    {"markdown_value_before_empty_lines_then_spaces", "k: !md x\n\n \nj: 1\n", ""},
    {"quoted_value_before_empty_lines_then_spaces", "k: \"a\\nb\"\n\n  \nj: 1\n", ""},

    // An explicit entry's block value on the file's last line, with no line
    // break after it, still starts below the ":".
    {"explicit_value_sequence_ending_the_file", "? a\n: - - b", "? a\n:\n  -\n    - b"},

    // A directive after a scalar on its own line governs nothing, not even
    // after properties alone: refused, as it is once the value is written.
    {"directive_after_properties_alone_at_the_root", "!md # fmt: bogus\n",
     "error 1:5: fmt directive is not supported in this position"},
    {"directive_after_properties_alone_under_a_key", "k:\n  !!str # fmt: off\n",
     "error 2:9: fmt directive is not supported in this position"},

    // An indentation step too wide to be written is refused.
    {"indentation_width_beyond_the_maximum", "a:\n  b: 1\n",
     "error 1:1: indentation width 100000000 exceeds supported maximum of 16647160",
     [](FormatOptions& options) { options.indent_width = 100000000; }},
    {"largest_indentation_width", "a:\n  b: 1\n",
     "error 1:1: indentation width 18446744073709551615 exceeds supported maximum of 16647160",
     [](FormatOptions& options) { options.indent_width = 18446744073709551615U; }},
};

INSTANTIATE_TEST_SUITE_P(ValueKeeping, YamlGolden, ::testing::ValuesIn(kCases),
                         yaml_golden_row_name);

} // namespace
} // namespace core_yaml_value_keeping_golden_test
} // namespace tovrin
