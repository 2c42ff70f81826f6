// The built-in formatter table, the alias table and the per-document
// registry: building it from the configuration, resolving names through it
// and keeping the notes of runs.
#include "core/formatter_registry.h"

#include "core/internal_error.h"
#include "core/options.h"

#include <algorithm>
#include <utility>

namespace tovrin {

namespace {

// Turns a formatter name into a command and, when the registry has a runner, into a run. A name is
// looked up among the configured entries first, then in the alias table, whose rows lead to the
// commands built here. A run goes straight to the runner or, with a batch attached, is queued in a
// first pass and answered in a second, which has to ask in the same order. Notes collect in the
// registry's mutable list.
struct PrettierVariant {
    std::string_view name;
    std::string_view path_suffix;
};

// The suffix, not the name, tells prettier the language, so the two may differ: prettier-postcss
// goes with .pcss.
constexpr PrettierVariant kPrettierVariants[] = {
    {"prettier-js", ".js"},        {"prettier-ts", ".ts"},       {"prettier-css", ".css"},
    {"prettier-jsx", ".jsx"},      {"prettier-tsx", ".tsx"},     {"prettier-json", ".json"},
    {"prettier-scss", ".scss"},    {"prettier-less", ".less"},   {"prettier-html", ".html"},
    {"prettier-jsonc", ".jsonc"},  {"prettier-json5", ".json5"}, {"prettier-graphql", ".graphql"},
    {"prettier-postcss", ".pcss"},
};

} // namespace

FormatterCommand prettier_formatter_command(std::string_view path_suffix) {
    return FormatterCommand{
        {"prettier", "--stdin-filepath", "{path}"}, std::string(path_suffix), false};
}

std::optional<FormatterCommand> builtin_formatter_command(std::string_view name) {
    if (name == "air") {
        return FormatterCommand{{"air", "format", "--stdin-file-path", "{path}"}, ".R", false};
    }
    if (name == "ruff") {
        // The one built-in with the notebook flag set: the suffix has to match the one-cell
        // notebook the chunk travels as.
        return FormatterCommand{
            {"ruff", "format", "--stdin-filename", "{path}", "-"}, ".ipynb", true};
    }
    if (name == "mdformat") {
        // Reads the chunk from standard input and never sees a file name.
        return FormatterCommand{{"mdformat", "-"}, ".md", false};
    }
    for (const PrettierVariant& variant : kPrettierVariants) {
        if (variant.name == name) {
            return prettier_formatter_command(variant.path_suffix);
        }
    }
    return std::nullopt;
}

// Each second name must be one that builtin_formatter_command knows, or the check in
// resolve_formatter fails. Lookup takes a single step, so "gql" has to name prettier-graphql
// itself, not "graphql". Adding a row means raising kDefaultAliasCount too; a count that is too
// high leaves empty rows, which an empty name would match.
const DefaultAliasTable kDefaultAliases = {{
    {"ruff", "ruff"},
    {"air", "air"},
    {"mdformat", "mdformat"},
    {"prettier-json", "prettier-json"},
    {"prettier-jsonc", "prettier-jsonc"},
    {"prettier-json5", "prettier-json5"},
    {"prettier-graphql", "prettier-graphql"},
    {"prettier-css", "prettier-css"},
    {"prettier-scss", "prettier-scss"},
    {"prettier-less", "prettier-less"},
    {"prettier-postcss", "prettier-postcss"},
    {"prettier-html", "prettier-html"},
    {"prettier-js", "prettier-js"},
    {"prettier-jsx", "prettier-jsx"},
    {"prettier-ts", "prettier-ts"},
    {"prettier-tsx", "prettier-tsx"},
    {"python", "ruff"},
    {"r", "air"},
    {"json", "prettier-json"},
    {"jsonc", "prettier-jsonc"},
    {"json5", "prettier-json5"},
    {"graphql", "prettier-graphql"},
    {"gql", "prettier-graphql"},
    {"graphqls", "prettier-graphql"},
    {"css", "prettier-css"},
    {"scss", "prettier-scss"},
    {"less", "prettier-less"},
    {"postcss", "prettier-postcss"},
    {"pcss", "prettier-postcss"},
    {"html", "prettier-html"},
    {"js", "prettier-js"},
    {"javascript", "prettier-js"},
    {"jsx", "prettier-jsx"},
    {"ts", "prettier-ts"},
    {"typescript", "prettier-ts"},
    {"tsx", "prettier-tsx"},
}};

std::optional<std::string_view> default_alias_builtin(std::string_view name) {
    for (const DefaultAlias& alias : kDefaultAliases) {
        if (alias.name == name) {
            return alias.builtin;
        }
    }
    return std::nullopt;
}

FormatterCommand clone_formatter_command(const FormatterCommand& formatter) {
    // A FormatterCommand holds only values, so its copy shares nothing with it.
    return formatter;
}

bool is_optional_formatter_command(const std::vector<std::string>& command) {
    if (command.empty()) {
        return false;
    }
    constexpr std::string_view kOptionalPrograms[] = {"mdformat", "prettier", "ruff", "air"};
    // Only the first word counts, and it must match whole: {"ruff", "check"} is optional,
    // {"bin/ruff"} is not.
    return std::find(std::begin(kOptionalPrograms), std::end(kOptionalPrograms), command.front()) !=
           std::end(kOptionalPrograms);
}

std::string formatter_command_text(std::string_view program,
                                   const std::vector<std::string>& arguments) {
    std::string text(program);
    for (const std::string& argument : arguments) {
        // The space goes before each argument, so a program without arguments is shown with no
        // trailing space.
        text += ' ';
        text += argument;
    }
    return text;
}

FormatterRegistry build_formatter_registry(const Config& config) {
    FormatterRegistry registry;
    for (const auto& [name, formatter] : config.embedded) {
        // Whether an entry is optional follows from the program it runs, not from its configured
        // name: an entry named "python" that runs "mytool" is not optional.
        FormatterEntry entry{clone_formatter_command(formatter),
                             is_optional_formatter_command(formatter.command)};
        registry.entries.emplace(name, std::move(entry));
    }
    return registry;
}

std::optional<FormatterEntry> resolve_formatter(const FormatterRegistry& registry,
                                                std::string_view name) {
    // A configured name wins over an alias or built-in of the same name.
    if (const auto found = registry.entries.find(name); found != registry.entries.end()) {
        // The optional flag comes along as set when the registry was built, so a configured "ruff"
        // that runs another program can fail the document where the built-in would only leave a
        // note.
        return found->second;
    }
    const std::optional<std::string_view> builtin = default_alias_builtin(name);
    if (!builtin) {
        return std::nullopt;
    }
    std::optional<FormatterCommand> formatter = builtin_formatter_command(*builtin);
    internal_check(formatter.has_value(), "default aliases point at built-ins");
    return FormatterEntry{std::move(*formatter), true};
}

bool has_formatter(const Config& config, std::string_view name) {
    return config.embedded.contains(std::string(name)) || default_alias_builtin(name).has_value();
}

FormatterRun run_embedded_formatter(const FormatterRegistry& registry, std::string_view name,
                                    std::string_view text, std::uint64_t line) {
    if (registry.runner == nullptr) {
        return FormatterRun{};
    }
    const std::optional<FormatterEntry> entry = resolve_formatter(registry, name);
    if (!entry) {
        return FormatterRun{};
    }
    // An entry that starts no process goes to the runner in both passes and takes no place in the
    // batch, so starts_process has to judge an entry alike in both for the order to hold.
    if (registry.batch != nullptr && registry.batch->starts_process(*entry)) {
        FormatterBatch& batch = *registry.batch;
        if (batch.gathering) {
            // The request owns copies of the name and text, as it is run only after this call has
            // returned.
            batch.requests.push_back(
                FormatterRequest{std::string(name), *entry, std::string(text), line});
            return FormatterRun{};
        }
        // With three answers and a mismatch at index 1, next jumps to 3, so this test fails from
        // then on; the mismatched call and the later ones reach the runner below.
        if (batch.next < batch.answers.size()) {
            // The same index reads both lists, so there must be at least as many requests as
            // answers.
            const FormatterRequest& asked = batch.requests[batch.next];
            // Text and line are compared as well as the name, so that a chunk that changed or
            // moved between the passes does not get another chunk's result.
            if (asked.name == name && asked.text == text && asked.line == line) {
                FormatterAnswer& answer = batch.answers[batch.next++];
                // Notes enter the registry when the answer is taken, not when it was run, which
                // keeps them in asking order among the notes of direct runs. Note and run are
                // moved out, which is fine because next has already passed this answer.
                for (Diagnostic& note : answer.notes) {
                    record_formatter_note(registry, std::move(note));
                }
                return std::move(answer.run);
            }
            // A pass that asks otherwise than the gathering one did runs the
            // rest as asked.
            batch.next = batch.answers.size();
        }
    }
    return registry.runner(registry, name, *entry, text, line);
}

void record_formatter_note(const FormatterRegistry& registry, Diagnostic note) {
    registry.reports.push_back(std::move(note));
}

std::vector<Diagnostic> take_formatter_reports(const FormatterRegistry& registry) {
    return registry.reports;
}

} // namespace tovrin
