// Texts that are not valid YAML although the line parser reads them: a
// plain scalar holding a mapping indicator ("key: value: other"), two roots
// in one document without a marker between them ("- a" over "b: c"), and a
// "---" or "..." line that does not start at column 0 or a "..." line with
// text after the marker, and a flow collection
// whose later lines stand left of its block parent, and a form feed or
// vertical tab or another character YAML allows nowhere, a document after a
// root behind a byte-order mark (which is kept unjudged), a key of properties
// whose last is glued to the ":" beside other entries ("!a: |", "&a: |",
// which a reader takes for a node with properties), a %YAML or %TAG line
// refused as it stands, repeated before one "---", with no "---" after it or
// after a document no "..." ended, and the constructs of
// refused_yaml.h. Such a region must not
// be given a structure of the parser's guess, so the emitter writes it as
// read.
#pragma once

#include "core/document/yaml_model.h"
#include "core/source.h"

namespace tovrin {

// `check_aliases` off leaves out whether every alias names an anchor before
// it, which a caller that formats a file in stretches checks across them.
bool yaml_model_is_invalid(const Source& source, const YamlModel& model, bool check_aliases = true);

// Two lines or more, each one document of one flow mapping, without
// markers: the shape of a file of JSON-like records, which the emitter
// writes as a stream, a "---" before every record. Anywhere else two roots
// without a marker between them are no YAML.
bool yaml_model_is_flow_mapping_records(const Source& source, const YamlModel& model);

// Whether the nodes of a flow collection parsed on a list of their own,
// its root standing in block context, hold text a reader refuses.
bool yaml_flow_nodes_invalid(const Source& source, const YamlNodeList& nodes);

// Whether a scalar or an alias that stands below a tag or an anchor alone on
// the line above ("- !t" over " @x", "k: &a" over a key on two lines) is no
// YAML as it stands. The parser keeps such a node as read, which hides it
// from the checks above, so it is judged before it loses its structure.
bool yaml_value_below_properties_invalid(const Source& source, const YamlNode& node);

} // namespace tovrin
