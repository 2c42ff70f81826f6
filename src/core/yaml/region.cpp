#include "core/yaml/region.h"

#include "core/internal_error.h"
#include "core/options.h"
#include "core/utf8.h"
#include "core/yaml/plan/region_states.h"
#include "core/yaml/plan/render_plan.h"
#include "core/yaml/read/block_parser.h"
#include "core/yaml/read/prescan.h"
#include "core/yaml/read/scan.h"
#include "core/yaml/read/trivia.h"

#include <string>
#include <utility>

namespace tovrin {
namespace {

void set_newline(FormatOptions& options, NewlineStyle style) {
    if (style != NewlineStyle::None) {
        options.newline = std::string(newline_text(style));
    }
}

// Whether the region passes through: a construct outside the supported
// subset (a tab-indented line, or a hit of the per-line pre-scan) and no
// fmt: comment line. The line scanner runs only once something was found.
// The mapping colons the pre-scan looks up are kept in `colons`.
bool passes_through(const Source& source, std::uint64_t start, std::uint64_t end,
                    const YamlRegionLines& lines, bool tab, YamlTraceCounters& counters,
                    YamlLineColons& colons) {
    if (!tab) {
        colons.cover(lines.first, lines.limit);
    }
    if (!tab && !find_unsupported_yaml_construct(source, lines.first, lines.limit, &colons)) {
        return false;
    }
    counters.source_scans = 2;
    // A directive comment holds "fmt:"; without one anywhere on the
    // region's lines no line needs scanning (a file kept as read is often a
    // large one).
    if (lines.first < lines.limit) {
        const std::string_view region_lines =
            range_text(source.text, source.lines[lines.first].start,
                       source.lines[lines.limit - 1].line().end_offset());
        if (region_lines.find("fmt:") == std::string_view::npos) {
            return true;
        }
    }
    const YamlLineScanResult scan = scan_yaml_lines(source, start, end);
    return !has_fmt_directive_comment(source.text, scan.scans);
}

// The region's last byte, or the start of the character it belongs to.
std::size_t last_character_offset(const Source& source, std::uint64_t start, std::uint64_t end) {
    if (end <= start) {
        return 0;
    }
    return std::max(static_cast<std::size_t>(start),
                    last_character_start(source.text, static_cast<std::size_t>(end)));
}

// "unterminated fmt: off", else the first pending directive's message.
std::optional<Diagnostic> open_directive_error(const YamlPlanContext& context, std::uint64_t start,
                                               std::uint64_t end) {
    std::optional<std::string_view> message;
    if (context.tracker.off) {
        message = "unterminated fmt: off";
    } else {
        for (const PendingDirective& pending : context.tracker.pending) {
            if (pending.message) {
                message = pending.message;
                break;
            }
        }
    }
    if (!message) {
        return std::nullopt;
    }
    return diagnostic_at_offset_str(*context.source,
                                    last_character_offset(*context.source, start, end), *message);
}

// Lays the region's file-scope settings over every node, and over the
// Markdown nested in its block scalars where they reach it.
std::optional<Diagnostic> apply_file_overrides(YamlPlanContext& context) {
    if (directive_state_equal(context.file_overrides, DirectiveState{})) {
        return std::nullopt;
    }
    const DirectiveState overrides = clone_directive_state(context.file_overrides);
    refresh_yaml_directive_states(context, overrides);
    if (state_reaches_nested_markdown(overrides)) {
        return apply_yaml_directive_states(context, overrides);
    }
    return std::nullopt;
}

// Alternates the trivia reader with the block parser until the region's
// lines are used up, then reads the trailing trivia. Stops early after a
// "fmt: skip file".
std::optional<Diagnostic> parse_region(YamlPlanContext& context) {
    while (context.cursor < context.limit || !context.pending_trivia.empty()) {
        auto trivia = read_yaml_trivia(context);
        if (!trivia) {
            return std::move(trivia.error());
        }
        if (context.document.skip) {
            return std::nullopt;
        }
        const std::size_t cursor = context.cursor;
        auto root = parse_yaml_node(context, 0, std::move(*trivia), false);
        if (!root) {
            return std::move(root.error());
        }
        if (*root == 0) {
            break;
        }
        internal_check(context.cursor > cursor, "YAML block parser took no line for a root node");
        context.model.documents.push_back(YamlDocumentRecord{Span{}, Span{}, *root});
    }
    auto trailing = read_yaml_trivia(context);
    if (!trailing) {
        return std::move(trailing.error());
    }
    context.model.trailing_trivia = std::move(*trailing);
    return std::nullopt;
}

// The Document with the model moved in and its one YAML body block.
Document finish_region(YamlPlanContext& context, std::uint64_t start, std::uint64_t end) {
    Document document = std::move(context.document);
    document.yaml_trace.yaml_semantic_nodes = context.model.nodes.size();
    document.yaml = std::move(context.model);
    MarkdownBlock block;
    block.kind.variant = BlockVariant::YamlDocument;
    block.start = start;
    block.end = end;
    block.state = 0;
    block.category = BlockCategory{BlockFamily::Yaml, 0};
    document.blocks.push_back(std::move(block));
    document.plan_index.push_back(0);
    return document;
}

// The widest indentation step whose deepest use still fits in a text that
// can be read back: nesting is bounded by kMaxYamlNestingDepth, and a text
// beyond kMaxSourceBytes cannot be loaded again. A wider step would only
// make the output grow until memory runs out.
constexpr std::uint64_t kMaxIndentWidth = kMaxSourceBytes / (kMaxYamlNestingDepth + 2);

} // namespace

Expected<Document, Diagnostic> format_yaml_region(const Source& source, std::uint64_t start,
                                                  std::uint64_t end, FormatOptions& options,
                                                  const Config& config, YamlFormatMode mode) {
    if (const auto too_long = source_size_error(end)) {
        return unexpected(diagnostic_from_message(*too_long));
    }
    internal_check(start <= end && end <= source.text.size(), "YAML region outside its source");
    set_newline(options, source.newline);
    const YamlRegionLines lines = yaml_region_lines(source, start, end);

    YamlTraceCounters counters;
    counters.source_scans = 1;
    counters.parse_passes = 1;
    counters.yaml_scanned_lines = lines.limit - lines.first;
    // Asked once here: the parser's line tests look at the answer first.
    const bool tab = find_tab_indented_line(source, lines.first, lines.limit).has_value();
    YamlLineColons colons;
    if (mode.prescan && passes_through(source, start, end, lines, tab, counters, colons)) {
        Document document = new_document(DocumentKind::Yaml, start, end);
        document.options = options;
        document.yaml_trace = counters;
        document.skip = true;
        return document;
    }

    if (options.indent_width > kMaxIndentWidth) {
        return unexpected(diagnostic_from_message(
            "indentation width " + std::to_string(options.indent_width) +
            " exceeds supported maximum of " + std::to_string(kMaxIndentWidth)));
    }

    YamlPlanContext context = new_yaml_plan_context(source, config, start, end, options, mode);
    context.document.yaml_trace = counters;
    context.tab_indented_lines = tab;
    context.line_colons = std::move(colons);

    if (auto error = parse_region(context)) {
        return unexpected(std::move(*error));
    }
    if (context.document.skip) {
        return finish_region(context, start, end);
    }
    if (auto error = open_directive_error(context, start, end)) {
        return unexpected(std::move(*error));
    }
    if (auto error = apply_file_overrides(context)) {
        return unexpected(std::move(*error));
    }
    // File-scope settings change the states every node was planned under,
    // so then every node is planned again.
    const bool full_replan = !directive_state_equal(context.file_overrides, DirectiveState{});
    finish_document_records(context);
    if (context.plan_while_parsing) {
        plan_yaml_document(context, full_replan);
        if (context.collect_stats) {
            count_render_plans(context);
        }
    }
    return finish_region(context, start, end);
}

void count_render_plans(YamlPlanContext& context) {
    std::uint64_t scalars = 0;
    std::uint64_t flow = 0;
    std::uint64_t block_flow = 0;
    for (const YamlNode& node : context.model.nodes) {
        if (node.plan.kind != RenderPlanKind::Rendered) {
            continue;
        }
        switch (node.plan.style) {
        case RenderStyle::Compact:
        case RenderStyle::InlineFlow:
            ++flow;
            break;
        case RenderStyle::ExpandedFlow:
            ++block_flow;
            break;
        case RenderStyle::EmptyMarkdownScalar:
        case RenderStyle::MarkdownScalar:
        case RenderStyle::RenderedScalar:
            ++scalars;
            break;
        case RenderStyle::Table:
            break;
        }
    }
    YamlTraceCounters& counters = context.document.yaml_trace;
    counters.planned_rendered_scalars = scalars;
    counters.planned_rendered_flow_collections = flow;
    counters.planned_rendered_block_flow_collections = block_flow;
}

} // namespace tovrin
