// Constructs that YAML readers refuse although the parser built nodes for
// them, found in the parsed model: a flow collection the flow parser refused
// ("[a]b", "{a: 'b}"), an opening bracket that never closes (the
// block collection below it or the pair after it became the node), a plain
// scalar that begins with an indicator ("[-]", "key: @x", "&a - x") or, inside
// a flow collection, holds a bracket, a quoted scalar with text after its
// closing quote, a comment glued to a flow collection's closing bracket or to
// a quoted scalar's closing quote, a document marker line inside a flow
// collection or a scalar ("- - \"a" over "---"), a tag of characters no
// tag holds ("!a<b") or a tag handle alone ("!!"), two tags or two anchors
// on one node ("!a !b x"), an anchor without a name ("&"), an anchor or tag
// on an alias, an alias glued to a ":" ("*a: b"), a block mapping key off
// its mapping's column ("-   a: x" over "  y: z"), and a collection begun
// on an item line after a TAB ("-\t-"), and in a stretch kept as read (a
// flow value over lines on an item's mapping line) a node that begins with
// "@" or an alias or anchor without a name; and, apart, an alias of an
// anchor that does not come before it in its document, in such a stretch
// too.
// A region holding one is written as read: a formatter that gave it a
// structure of its own guess would turn text a reader refuses into YAML of
// another meaning.
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"

#include <set>
#include <string>
#include <string_view>

namespace tovrin {

// Every construct above but the aliases.
bool yaml_model_holds_refused_construct(const Source& source, const YamlModel& model);

// The same over a node list of its own: the nodes of a flow collection
// parsed apart from the model, say, its root standing in block context.
bool yaml_nodes_hold_refused_construct(std::string_view text, const YamlNodeList& nodes);

// Whether a scalar node is refused as it stands, outside any flow
// collection: its own tag or anchor, a second one before it, or its text.
bool yaml_scalar_node_refused(std::string_view text, const YamlNode& node);

// Whether the properties alone after a "---" on its line, which stand on
// the document's empty root, are refused as they are on any node ("--- !a%G",
// "--- !a !b").
bool yaml_marker_properties_refused(std::string_view line);

// Whether a %YAML or %TAG line, at column 0, is refused as it stands: a
// %YAML line holds one version of the 1.x line ("1.2"), a %TAG line a handle
// ("!", "!!", "!e!") and a prefix of URI characters; a comment after them
// stands after a blank. "%YAML", "%YAML 2.0" and "%TAG !" are no YAML.
bool yaml_directive_line_refused(std::string_view line);

// Whether every alias of the model names an anchor that stands before it in
// its document. `anchors` holds the names known where the model begins (the
// anchors of the stretches before it, for a file formatted in stretches) and
// receives those of the model's last document.
bool yaml_aliases_name_anchors(const Source& source, const YamlModel& model,
                               std::set<std::string>& anchors);

} // namespace tovrin
