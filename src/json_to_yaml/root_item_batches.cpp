// The YAML text of a JSON document is its root's flow form on one line. When
// that line is too wide for the line width, the formatter writes the root in
// block form, each item laid out on its own from its own text and its
// indentation, which a run of the items shares with the whole. So a run of
// items, itself too wide for one line, formats exactly as those items do in
// the whole text. A run that comes back otherwise sends the document back to
// the whole conversion.
#include "json_to_yaml/root_item_batches.h"

#include "json_to_yaml/json_nesting.h"
#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/yaml_text_writers.h"

#include <utility>

namespace tovrin {

namespace {

// A run's text is the root's flow form over some of its items: the open
// bracket, the items with commas between them, the close bracket and a line
// feed, as the whole text would be.
struct RunTexts {
    char open = '[';
    char close = ']';
    std::string current; // the run being gathered, without its close
    std::string pending; // a full run kept until the next one fills
};

void append_root_item(RunTexts& runs, const JsonTree& tree, const JsonProperty* property,
                      std::size_t value) {
    runs.current += runs.current.empty() ? runs.open : ',';
    if (property != nullptr) {
        write_double_quoted_scalar(runs.current, property->name);
        runs.current += ':';
    }
    write_json_flow(runs.current, tree, value);
}

} // namespace

Expected<std::optional<std::string>, Diagnostic>
format_json_root_items_apart(const std::filesystem::path& path, std::string_view text,
                             JsonDialect dialect, const YamlTextFormatter& format_yaml,
                             std::size_t run_bytes) {
    const std::optional<std::string> whole;
    if (text.size() / 2 < run_bytes) {
        return whole;
    }
    // A first read that keeps nothing: the document must be known good, and
    // its root a collection, before any run is formatted.
    const std::string_view label = dialect == JsonDialect::Strict ? "JSON" : "JSONC";
    if (prescan_json_nesting(text, label, 0)) {
        return whole;
    }
    const JsonRootItemVisitor drop = [](const JsonTree&, const JsonProperty*, std::size_t) {
        return true;
    };
    auto checked = read_json(text, dialect, &drop);
    if (!checked && dialect == JsonDialect::Strict) {
        // The fault the whole conversion reports, found without building
        // the tree up to it.
        return unexpected(diagnostic_with_path(reader_error(checked.error(), label, 0), path));
    }
    if (!checked || !checked->has_value || !checked->comments.empty()) {
        return whole;
    }
    const JsonValueKind root_kind = checked->tree.root_value().kind;
    if (root_kind != JsonValueKind::Array && root_kind != JsonValueKind::Object) {
        return whole;
    }

    RunTexts runs;
    if (root_kind == JsonValueKind::Object) {
        runs.open = '{';
        runs.close = '}';
    }
    // The output is about as long as the input: reserved, its pages are
    // taken only as it is written, and it never holds two copies while it
    // grows.
    std::string output;
    output.reserve(text.size() + text.size() / 4);
    std::optional<Diagnostic> error;
    bool laid_out_in_blocks = true;
    // Formats a run; false when it fails or is not in block form.
    auto format_run = [&](std::string run, bool whole_text) {
        run += runs.close;
        run += '\n';
        auto formatted = format_yaml(std::move(run));
        if (!formatted) {
            error = std::move(formatted.error());
            return false;
        }
        const std::string& piece = formatted->output;
        if (!whole_text && (piece.empty() || piece.front() == '[' || piece.front() == '{')) {
            laid_out_in_blocks = false;
            return false;
        }
        output += piece;
        return true;
    };
    const JsonRootItemVisitor convert = [&](const JsonTree& tree, const JsonProperty* property,
                                            std::size_t value) {
        append_root_item(runs, tree, property, value);
        if (runs.current.size() < run_bytes) {
            return true;
        }
        const bool formatted = runs.pending.empty() || format_run(std::move(runs.pending), false);
        runs.pending = std::move(runs.current);
        runs.current.clear();
        return formatted;
    };
    auto converted = read_json(text, dialect, &convert);
    if (error) {
        return unexpected(std::move(*error));
    }
    if (!laid_out_in_blocks || !converted) {
        return whole;
    }
    // The last, short run joins the full one before it.
    if (runs.pending.empty()) {
        runs.pending = std::move(runs.current);
    } else if (!runs.current.empty()) {
        runs.current.front() = ',';
        runs.pending += runs.current;
    }
    if (runs.pending.empty()) {
        // An empty root: its text is the whole text.
        runs.pending += runs.open;
    }
    const bool only_run = output.empty();
    if (!format_run(std::move(runs.pending), only_run)) {
        if (error) {
            return unexpected(std::move(*error));
        }
        return whole;
    }
    return std::optional<std::string>(std::move(output));
}

} // namespace tovrin
