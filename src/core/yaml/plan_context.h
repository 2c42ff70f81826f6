// The working state of one YAML region while it is parsed and planned, and the
// switches of one call of the region entry. Every parser, directive reader and
// planner of the YAML formatter works on a YamlPlanContext; the region entry
// builds it, and takes it apart at the end, moving the model into the
// region's Document. Also here: the two template-delimiter filters that the
// parsers and planners run before searching for whole delimiters.
#pragma once

#include "core/diagnostic.h"
#include "core/directives/tracker.h"
#include "core/document/blocks.h"
#include "core/document/directive_state.h"
#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/expected.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/read/bracket_memo.h"
#include "core/yaml/read/prescan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovrin {

enum class YamlSourceDelimiters : std::uint8_t { Unknown, Absent, Present };

// The Markdown formatter as the YAML formatter reaches it, for the Markdown
// held in scalars. Markdown is formatted above YAML (a Markdown file holds
// front matter), so whoever starts the YAML formatter hands these in, the
// way the outside formatters are handed in.
struct YamlMarkdownFormatter {
    // The Document of kind Markdown over source.text[start, end)
    // (parse_markdown_blocks).
    Expected<Document, Diagnostic> (*parse)(const Source& source, std::uint64_t start,
                                            std::uint64_t end, const FormatOptions& options,
                                            const Config& config, std::uint8_t host_byte) = nullptr;
    // A scalar's Markdown text formatted (format_embedded_markdown).
    ChildMarkdownFormatter format = nullptr;
    // A Markdown child re-planned under a new state (replan_markdown_document).
    std::optional<Diagnostic> (*replan)(const Source& host_source, Document& child,
                                        const DirectiveState& override_state,
                                        const FormatOptions& options, const Config& config,
                                        std::uint8_t host_byte) = nullptr;
};

// The switches of one call of format_yaml_region.
struct YamlFormatMode {
    std::uint64_t capacity_hint = 0; // minimum initial capacity of the node list
    bool stats = false;              // count the planned_rendered counters after planning
    bool prescan = false;            // tab test and pass-through pre-scan before parsing
    bool plan = false;               // plan nodes while parsing, then run the planning pass
    // Whether a configured opening delimiter occurs in the source, when the
    // caller knows it already: a file formatted in stretches searches its
    // text once, not once per stretch. Unknown has the context search.
    YamlSourceDelimiters source_delimiters = YamlSourceDelimiters::Unknown;
    // A file formatted in stretches: an alias may name an anchor of an
    // earlier stretch, so the caller checks the aliases across stretches
    // (yaml_aliases_name_anchors) instead of the region.
    bool aliases_checked_by_caller = false;
    // Formats the Markdown of scalars; a region holding some needs it.
    const YamlMarkdownFormatter* markdown = nullptr;
};

// The YAML file of a run that asks for diagnostics (and the trace note).
inline constexpr YamlFormatMode kYamlModeTraced{0, true, true, true};
// A YAML file otherwise, the host-language parser, Markdown parse mode 1.
inline constexpr YamlFormatMode kYamlModeStandard{0, false, true, true};
// Markdown parse mode 0.
inline constexpr YamlFormatMode kYamlModeUnscanned{0, true, false, true};

// YamlTraceCounters (core/document/yaml_model.h): the seven counters the Document of
// a YAML region holds, in the order of the trace note.

// A flow collection parsed ahead by the block parser while it looked at a
// value, kept until the flow builder takes it. The trial ran on a list of its
// own, so its indices count from 1 in `nodes`; the taker shifts them.
struct YamlFlowCacheEntry {
    std::uint64_t value_start = 0; // the key: the value text's zero-based range
    std::uint64_t value_end = 0;
    YamlNodeList nodes;                    // the trial's node records, in its order
    std::vector<std::uint32_t> flow_nodes; // the trial's flow collection nodes
    std::uint32_t root = 0;                // one-based index of the root within `nodes`
};

// The mapping colon last looked up on a line at a column (see
// line_mapping_colon): the parser asks it of one line several times, when it
// picks the node a line starts, reads the entry and splits off its key.
struct YamlColonMemo {
    std::size_t line = SIZE_MAX; // no line yet
    std::size_t column = 0;
    std::optional<std::size_t> colon;
};

struct YamlPlanContext {
    // Kind YAML over the region's range: its states table, children (Markdown
    // nested in scalars), blocks, trace counters and skip flag.
    Document document;
    FormatOptions options; // the caller's options with the region's newline
    DirectiveTracker tracker;
    // What the region's file-scope directives impose on the whole region.
    DirectiveState file_overrides;
    YamlModel model;
    // Trivia handed back by a parser because the node they lead belongs to an
    // outer parser; the next trivia reader takes them first.
    std::vector<YamlTriviaSpan> pending_trivia;
    // The entries and items of the block collections being read, innermost
    // last (see YamlOpenRecords).
    std::vector<YamlMappingEntry> open_entries;
    std::vector<YamlSequenceItem> open_items;
    // The nodes made by the most recent flow-collection parse.
    std::vector<std::uint32_t> flow_nodes;
    std::optional<YamlFlowCacheEntry> flow_cache;
    // The storage of the last trial that was taken or dropped, handed to the
    // next look-ahead: a file holds a flow collection every few lines, and a
    // new list for each trial cost an allocation of its own every time.
    YamlNodeList spare_flow_nodes;
    std::vector<std::uint32_t> spare_flow_indices;
    const Source* source = nullptr;                  // never null once built; not owned
    const Config* config = nullptr;                  // never null once built; not owned
    const YamlMarkdownFormatter* markdown = nullptr; // YamlFormatMode::markdown
    std::size_t first_line = 0;                      // the region's first line
    std::size_t cursor = 0;                          // the next line to parse; only moves forward
    std::size_t limit = 0;                           // one past the region's last line
    // False once a scan found no tab-indented line in the region: the
    // parser's tests of the line at the cursor are then answered at once.
    bool tab_indented_lines = true;
    // Per state index: 2 not computed, 1 the state needs the template
    // delimiter search, 0 it does not. Filled by the const query
    // state_has_own_delimiters, hence mutable, with a flag against a
    // nested use.
    mutable std::vector<std::uint8_t> delimiter_cache;
    mutable bool delimiter_cache_busy = false;
    // Answers whether an open flow bracket ever closes, so that bracket scans
    // from many lines do not each run to the region's end.
    YamlBracketMemo bracket_memo;
    YamlColonMemo colon_memo;
    // The mapping colons the pre-scan found, read before scanning a line.
    YamlLineColons line_colons;
    std::uint32_t nesting_depth = 0;    // the block parser's current recursion depth
    bool source_has_delimiters = false; // a configured opening delimiter occurs in the source
    bool collect_stats = false;         // YamlFormatMode::stats
    bool plan_while_parsing = false;    // YamlFormatMode::plan
    bool check_aliases = true;          // not YamlFormatMode::aliases_checked_by_caller
};

// A context over the lines of the byte range [start, end) of the source: a
// new Document of kind YAML with the given counters unset, a tracker whose
// current state holds the Config's document template pairs (skip and
// markdown off, the rest unset), all-unset file overrides, an empty model
// over the range with room for `node_capacity` nodes, and the cursor on the
// region's first line. The source and config must outlive the context.
// Tests of the parsers build their contexts with it too.
YamlPlanContext new_yaml_plan_context(const Source& source, const Config& config,
                                      std::uint64_t start, std::uint64_t end,
                                      const FormatOptions& options, YamlFormatMode mode);

// A context around a Document that already holds its YAML model, for
// re-planning it: the model moves out of the Document into the context, the
// tracker and file overrides start afresh as above, no node room is
// reserved, and statistics are off. `source` is the text the Document's
// ranges point into.
YamlPlanContext yaml_plan_context_for_document(Document document, const Source& source,
                                               const Config& config, const FormatOptions& options,
                                               bool plan,
                                               const YamlMarkdownFormatter* markdown = nullptr);

// The context's Markdown formatter; a context without one is an internal
// error.
const YamlMarkdownFormatter& yaml_markdown_formatter(const YamlPlanContext& context);

// The lines of the byte range: the first line whose end (after its
// terminator) lies after the start, up to and including the last line that
// starts before the end. An empty range gives first == limit.
struct YamlRegionLines {
    std::size_t first = 0;
    std::size_t limit = 0; // one past the last line
};
YamlRegionLines yaml_region_lines(const Source& source, std::uint64_t start, std::uint64_t end);

// Whether the nodes governed by the state must be searched for template
// delimiters: always when the source holds a configured opening delimiter,
// otherwise when the state's pairs differ from the Config's document pairs
// (answered once per state index and region).
bool state_has_own_delimiters(const YamlPlanContext& context, std::uint32_t state_index);

// Whether the text holds the opening delimiter of one of the Config's
// complete pairs.
bool source_holds_configured_delimiter(std::string_view text, const Config& config);

// Whether the text holds the first byte of some non-empty opening delimiter
// of the pairs: a quick filter before searching for whole delimiters.
bool contains_template_delimiter(std::string_view text, const std::vector<DelimiterPair>& pairs);

} // namespace tovrin
