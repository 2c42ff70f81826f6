// A large JSON document, or JSONC one without comments, whose root is an
// array or an object, converted and formatted a run of root items at a time:
// the reader keeps one root item at a time and the YAML formatter sees one
// run, so that memory stays near the input and the output rather than a tree
// and a node list of the whole document.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/pipeline.h"
#include "json_to_yaml/json_members_in_parts.h"
#include "json_to_yaml/json_reader.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Formats one YAML text as the to-yaml command formats its projection.
using YamlTextFormatter = std::function<Expected<FormattedDocument, Diagnostic>(std::string)>;

// Each run holds at least this many bytes of YAML flow text (the last run is
// joined to the one before it), and a text shorter than two runs is formatted
// whole.
inline constexpr std::size_t kRootItemRunBytes = std::size_t{1} << 18;

// The formatted YAML of text read as dialect (Strict for JSON, Jsonc), the
// runs' outputs one after another; nothing when the text is left to the
// whole conversion: shorter than two runs, nested too deep (the whole
// conversion reports it), a root that is no array or object, a comment (in
// JSONC, whose conversion then counts positions after comment line breaks
// are made line feeds), or a run the formatter did not lay out in block
// form (kept on one line or written as read, where the whole might be laid
// out otherwise). Errors are the formatter's, and a fault of reading, as
// the whole conversion gives it, at path.
Expected<std::optional<std::string>, Diagnostic>
format_json_root_items_apart(const std::filesystem::path& path, std::string_view text,
                             JsonDialect dialect, const YamlTextFormatter& format_yaml,
                             std::size_t run_bytes = kRootItemRunBytes);

// The formatted YAML of a YAML flow text already written whole, "[" or "{",
// root items with commas between them, the closing bracket and a line feed,
// whose items end at item_ends (where each one's comma or the closing
// bracket stands), formatted a run of items at a time, the items of a member
// cut at member_cuts read in runs too; nothing under the same conditions as
// above: a text shorter than two runs, no items, or a run the formatter did
// not lay out in block form.
Expected<std::optional<std::string>, Diagnostic>
format_flow_root_items_apart(std::string_view flow, const std::vector<std::size_t>& item_ends,
                             const YamlTextFormatter& format_yaml,
                             std::size_t run_bytes = kRootItemRunBytes,
                             const std::vector<RootMemberCut>& member_cuts = {});

// The formatted YAML of a block text written whole (comment lines, then a
// root block sequence or mapping at column 0, its entries' lines starting
// with "-" or a key), whose root items start at item_starts (each item's
// comment lines included), formatted a run of items at a time; nothing when
// the text is shorter than two runs, has no items, holds "fmt:" (a directive
// may reach across items), or a run fails, is kept as read or does not come
// back with its root in block form: the whole conversion then decides, and
// reports any error at its own line. A run that starts at one of member_cuts
// is formatted under its member's key lines, which must come back as they
// went and are cut.
std::optional<std::string>
format_block_root_items_apart(std::string_view block, const std::vector<std::size_t>& item_starts,
                              const YamlTextFormatter& format_yaml,
                              std::size_t run_bytes = kRootItemRunBytes,
                              const std::vector<RootMemberCut>& member_cuts = {});

} // namespace tovrin
