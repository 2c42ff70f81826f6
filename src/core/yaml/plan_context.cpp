#include "core/yaml/plan_context.h"

#include "core/internal_error.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace tovrin {
namespace {

// Whether the text holds the byte, word-at-a-time for longer texts: eight
// bytes are tested at once for a zero byte after XOR with the byte repeated.
bool contains_byte(std::string_view text, unsigned char byte) {
    constexpr std::size_t kWideSearchLength = 16;
    if (text.size() < kWideSearchLength) {
        return text.find(static_cast<char>(byte)) != std::string_view::npos;
    }
    constexpr std::uint64_t kLow = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t pattern = kLow * byte;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        const std::uint64_t x = word ^ pattern;
        if (((x - kLow) & ~x & kHigh) != 0) {
            return true;
        }
    }
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) == byte) {
            return true;
        }
    }
    return false;
}

// Real files hold about two nodes per line (a key, its value, and the
// mapping around them). The node list never moves its records when it grows,
// so the reserve only saves adding its chunks one by one; pages of the
// reserve that are never written cost no memory.
std::size_t node_capacity(std::size_t line_count, std::uint64_t capacity_hint) {
    const std::size_t estimate = line_count > (std::numeric_limits<std::size_t>::max() - 16) / 2
                                     ? std::numeric_limits<std::size_t>::max()
                                     : line_count * 2 + 16;
    const std::uint64_t wanted = std::max<std::uint64_t>(estimate, capacity_hint);
    // Never reserve beyond what an index can address.
    return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, kMaxYamlNodes));
}

// Clears the busy flag of the delimiter cache when the query ends.
class DelimiterCacheBorrow {
public:
    explicit DelimiterCacheBorrow(const YamlPlanContext& context) : context_(context) {
        internal_check(!context_.delimiter_cache_busy, "YAML delimiter cache is already borrowed");
        context_.delimiter_cache_busy = true;
    }
    ~DelimiterCacheBorrow() { context_.delimiter_cache_busy = false; }
    DelimiterCacheBorrow(const DelimiterCacheBorrow&) = delete;
    DelimiterCacheBorrow& operator=(const DelimiterCacheBorrow&) = delete;

private:
    const YamlPlanContext& context_;
};

} // namespace

YamlRegionLines yaml_region_lines(const Source& source, std::uint64_t start, std::uint64_t end) {
    const std::vector<LineRecord>& lines = source.lines;
    const auto first =
        std::partition_point(lines.begin(), lines.end(), [&](const LineRecord& line) {
            return line.line().end_offset() <= start;
        });
    const auto past = std::partition_point(
        lines.begin(), lines.end(), [&](const LineRecord& line) { return line.start < end; });
    YamlRegionLines region;
    region.first = static_cast<std::size_t>(first - lines.begin());
    region.limit = std::max(region.first, static_cast<std::size_t>(past - lines.begin()));
    if (start >= end) {
        region.limit = region.first;
    }
    return region;
}

namespace {

// Everything of a new context but the Document and the node room.
YamlPlanContext context_shell(const Source& source, const Config& config, std::uint64_t start,
                              std::uint64_t end, const FormatOptions& options,
                              YamlFormatMode mode) {
    YamlPlanContext context;
    context.options = options;
    DirectiveState current = initial_directive_state();
    current.delimiters = config.template_delimiters;
    context.tracker = new_directive_tracker(std::move(current));
    context.model.region = new_span(start, end);
    const YamlRegionLines lines = yaml_region_lines(source, start, end);
    context.source = &source;
    context.config = &config;
    context.first_line = lines.first;
    context.cursor = lines.first;
    context.limit = lines.limit;
    context.source_has_delimiters = mode.source_delimiters == YamlSourceDelimiters::Unknown
                                        ? source_holds_configured_delimiter(source.text, config)
                                        : mode.source_delimiters == YamlSourceDelimiters::Present;
    context.collect_stats = mode.stats;
    context.plan_while_parsing = mode.plan;
    context.check_aliases = !mode.aliases_checked_by_caller;
    context.markdown = mode.markdown;
    return context;
}

} // namespace

YamlPlanContext new_yaml_plan_context(const Source& source, const Config& config,
                                      std::uint64_t start, std::uint64_t end,
                                      const FormatOptions& options, YamlFormatMode mode) {
    YamlPlanContext context = context_shell(source, config, start, end, options, mode);
    context.document = new_document(DocumentKind::Yaml, start, end);
    const std::size_t line_count = context.limit - context.first_line;
    context.model.nodes.reserve(node_capacity(line_count, mode.capacity_hint));
    // A line opens at most one entry or item but in rare shapes ("- - x"):
    // with this room the stacks of open records rarely grow, so that a large
    // collection is never copied to a bigger block while both are held.
    context.open_entries.reserve(line_count);
    context.open_items.reserve(line_count);
    return context;
}

YamlPlanContext yaml_plan_context_for_document(Document document, const Source& source,
                                               const Config& config, const FormatOptions& options,
                                               bool plan, const YamlMarkdownFormatter* markdown) {
    internal_check(document.yaml.has_value(), "re-planned YAML document has no model");
    YamlFormatMode mode{0, false, false, plan};
    mode.markdown = markdown;
    YamlPlanContext context =
        context_shell(source, config, document.start, document.end, options, mode);
    context.model = std::move(*document.yaml);
    document.yaml.reset();
    context.document = std::move(document);
    return context;
}

const YamlMarkdownFormatter& yaml_markdown_formatter(const YamlPlanContext& context) {
    internal_check(context.markdown != nullptr,
                   "a YAML region holding Markdown is formatted with the Markdown formatter");
    return *context.markdown;
}

bool source_holds_configured_delimiter(std::string_view text, const Config& config) {
    for (const DelimiterPair& pair : config.template_delimiters) {
        if (!pair.open.empty() && !pair.close.empty() &&
            text.find(pair.open) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool state_has_own_delimiters(const YamlPlanContext& context, std::uint32_t state_index) {
    if (context.source_has_delimiters) {
        return true;
    }
    const DelimiterCacheBorrow borrow(context);
    std::vector<std::uint8_t>& cache = context.delimiter_cache;
    if (cache.size() <= state_index) {
        cache.resize(static_cast<std::size_t>(state_index) + 1, 2);
    }
    std::uint8_t& entry = cache[state_index];
    if (entry == 2) {
        internal_check(state_index < context.document.states.size(),
                       "directive state index out of range");
        const DirectiveState& state = context.document.states[state_index];
        entry =
            delimiter_pairs_equal(state.delimiters, context.config->template_delimiters) ? 0 : 1;
    }
    return entry == 1;
}

bool contains_template_delimiter(std::string_view text, const std::vector<DelimiterPair>& pairs) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string& open = pairs[i].open;
        if (open.empty()) {
            continue;
        }
        // A first byte already searched for gives the same answer.
        const bool seen =
            std::any_of(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(i),
                        [&](const DelimiterPair& earlier) {
                            return !earlier.open.empty() && earlier.open[0] == open[0];
                        });
        if (!seen && contains_byte(text, static_cast<unsigned char>(open[0]))) {
            return true;
        }
    }
    return false;
}

} // namespace tovrin
