#include "config/config_file.h"

#include "config/toml_guard.h"
#include "core/ascii.h"
#include "core/formatter_registry.h"
#include "core/unicode.h"
#include "core/utf8.h"

// The installed toml++ is built as a shared library for TOML 1.0 only. The
// configuration file is TOML 1.1 (newlines and trailing commas in inline
// tables, \e and \xHH escapes, times without seconds), which toml++ parses
// only with its unreleased features compiled in, so this file uses it header
// only. Without exceptions toml++ puts its parser into its own ABI namespace,
// which keeps these definitions apart from those of the shared library, and
// hands back a result to check instead of throwing.
#undef TOML_HEADER_ONLY
#undef TOML_SHARED_LIB
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_UNRELEASED_FEATURES 1
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

// toml++ checks its internal assumptions with assert() unless NDEBUG is set,
// and some malformed texts break them, so a Debug build would abort where a
// Release build reports the fault. With NDEBUG, clang would instead be told
// to assume them. Both are replaced by nothing, the same in every build type:
// its preprocessor header defines them once, and they are redefined before
// the rest of the library expands them.
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSERT
#define TOML_ASSERT(expr) static_assert(true)
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) static_assert(true)
#include <toml++/toml.h>

namespace tovrin {
namespace {

// A check that passes or gives the first fault.
using Check = std::optional<Diagnostic>;

Unexpected<Diagnostic> failure(std::string_view message) {
    return unexpected(diagnostic_from_message(message));
}

Check fault(std::string_view message) {
    return diagnostic_from_message(message);
}

// The keys of a table in byte order of their names; toml++ already keeps
// them so, but the order is ours to guarantee.
std::vector<std::string> sorted_keys(const toml::table& table) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : table) {
        keys.emplace_back(key.str());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The first key, in byte order, that is not one of the allowed names.
std::optional<std::string> first_unknown_key(const toml::table& table,
                                             std::initializer_list<std::string_view> allowed) {
    for (const std::string& key : sorted_keys(table)) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            return key;
        }
    }
    return std::nullopt;
}

Expected<DelimiterPair, Diagnostic> parse_delimiter_entry(const toml::node& item,
                                                          const std::string& name) {
    const toml::table* table = item.as_table();
    if (table == nullptr) {
        return failure(name + " entries must be tables");
    }
    if (table->empty()) {
        return failure(name + ".open is required");
    }
    if (auto key = first_unknown_key(*table, {"open", "close"})) {
        return failure("unknown template delimiter key: " + name + "." + *key);
    }
    // Missing is reported before empty, for open and close alike.
    const toml::value<std::string>* open = table->get_as<std::string>("open");
    if (open == nullptr) {
        return failure(name + ".open is required");
    }
    const toml::value<std::string>* close = table->get_as<std::string>("close");
    if (close == nullptr) {
        return failure(name + ".close is required");
    }
    if (open->get().empty()) {
        return failure(name + ".open must not be empty");
    }
    if (close->get().empty()) {
        return failure(name + ".close must not be empty");
    }
    return DelimiterPair{open->get(), close->get()};
}

// A delimiter list named `name` in messages: an array of tables, each with a
// non-empty `open` and `close`, in array order.
Expected<std::vector<DelimiterPair>, Diagnostic> parse_delimiter_entries(const toml::node& value,
                                                                         const std::string& name) {
    const toml::array* array = value.as_array();
    if (array == nullptr) {
        return failure(name + " must be an array");
    }
    std::vector<DelimiterPair> pairs;
    for (const toml::node& item : *array) {
        auto pair = parse_delimiter_entry(item, name);
        if (!pair) {
            return unexpected(pair.error());
        }
        pairs.push_back(std::move(*pair));
    }
    return pairs;
}

// The two lists of a `template` table as read, before they are applied.
struct TemplateLists {
    std::optional<std::vector<DelimiterPair>> replace;
    std::vector<DelimiterPair> add;
};

// Reads a `template` table named `name`; `unknown_key_message` starts the
// message for a key that does not belong, which differs between the top-level
// table and those of `paths` entries.
Expected<TemplateLists, Diagnostic> read_template_table(const toml::node& value,
                                                        const std::string& name,
                                                        std::string_view unknown_key_message) {
    const toml::table* table = value.as_table();
    if (table == nullptr) {
        return failure(name + " must be a table");
    }
    if (auto key = first_unknown_key(*table, {"add_delimiters", "replace_delimiters"})) {
        return failure(std::string(unknown_key_message) + name + "." + *key);
    }
    TemplateLists lists;
    if (const toml::node* replace = table->get("replace_delimiters")) {
        auto pairs = parse_delimiter_entries(*replace, name + ".replace_delimiters");
        if (!pairs) {
            return unexpected(pairs.error());
        }
        lists.replace = std::move(*pairs);
    }
    if (const toml::node* add = table->get("add_delimiters")) {
        auto pairs = parse_delimiter_entries(*add, name + ".add_delimiters");
        if (!pairs) {
            return unexpected(pairs.error());
        }
        lists.add = std::move(*pairs);
    }
    return lists;
}

// Replacement first, then additions, whatever their order in the file.
void apply_template_lists(const TemplateLists& lists, std::vector<DelimiterPair>& pairs) {
    if (lists.replace) {
        pairs = *lists.replace;
    }
    pairs.insert(pairs.end(), lists.add.begin(), lists.add.end());
}

// Applies the top-level `template` table to one pair list in place.
Check parse_template_config(const toml::node& value, std::vector<DelimiterPair>& pairs) {
    auto lists = read_template_table(value, "template", "unknown template config key: ");
    if (!lists) {
        return lists.error();
    }
    apply_template_lists(*lists, pairs);
    return std::nullopt;
}

Check parse_format_config(const toml::node& value, FormatSettings& settings) {
    const toml::table* table = value.as_table();
    if (table == nullptr) {
        return fault("format config must be a table");
    }
    if (auto key = first_unknown_key(
            *table, {"compact", "wrap", "table_widths", "markdown_horizontal_rule"})) {
        return fault("unknown format config key: format." + *key);
    }
    if (const toml::node* compact = table->get("compact")) {
        if (!compact->is_boolean()) {
            return fault("format.compact must be a boolean");
        }
        settings.compact = compact->as_boolean()->get();
    }
    if (const toml::node* wrap = table->get("wrap")) {
        // A column is written as a string of digits; a TOML integer is refused.
        if (!wrap->is_string()) {
            return fault("format.wrap must be a string");
        }
        auto mode = parse_wrap_mode(wrap->as_string()->get());
        if (!mode) {
            return fault("format." + mode.error());
        }
        settings.wrap = *mode;
    }
    if (const toml::node* widths = table->get("table_widths")) {
        if (!widths->is_string()) {
            return fault("format.table_widths must be a string");
        }
        const std::string& text = widths->as_string()->get();
        if (text == "fit") {
            settings.table_widths = TableWidths::Fit;
        } else if (text == "preserve") {
            settings.table_widths = TableWidths::Preserve;
        } else {
            return fault("format.table_widths must be fit or preserve");
        }
    }
    if (const toml::node* rule = table->get("markdown_horizontal_rule")) {
        if (!rule->is_string()) {
            return fault("format.markdown_horizontal_rule must be a string");
        }
        const std::string& text = rule->as_string()->get();
        if (text != "---" && text != "***") {
            return fault("format.markdown_horizontal_rule must be \"---\" or \"***\"");
        }
        settings.markdown_horizontal_rule = text;
    }
    return std::nullopt;
}

// Non-empty, and neither the first nor the last character has the Unicode
// White_Space property. TOML text is valid UTF-8, so decoding is safe.
bool is_trimmed_name(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    std::size_t last = name.size() - 1;
    while (last > 0 && is_utf8_continuation(static_cast<unsigned char>(name[last]))) {
        --last;
    }
    return !is_unicode_white_space(decode_utf8_char(name, 0).code_point) &&
           !is_unicode_white_space(decode_utf8_char(name, last).code_point);
}

// Names that a fmt: directive would read as one of its own words rather than
// as a formatter.
bool is_reserved_directive_word(std::string_view name) {
    constexpr std::array<std::string_view, 5> kReserved = {"on", "off", "skip", "table",
                                                           "skip file"};
    return std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end();
}

Expected<std::vector<std::string>, Diagnostic> parse_formatter_command(const toml::node* value) {
    const toml::array* array = value == nullptr ? nullptr : value->as_array();
    if (array == nullptr) {
        return failure("missing embedded formatter command");
    }
    std::vector<std::string> command;
    for (const toml::node& item : *array) {
        if (!item.is_string()) {
            return failure("embedded formatter command entries must be strings");
        }
        command.push_back(item.as_string()->get());
    }
    if (command.empty()) {
        return failure("embedded formatter command must not be empty");
    }
    if (std::find(command.begin(), command.end(), "{path}") == command.end()) {
        return failure("embedded formatter command must contain {path} as an argv item");
    }
    for (const std::string& item : command) {
        if (item != "{path}" && item.find("{path}") != std::string::npos) {
            return failure("{path} must be a complete argv item");
        }
    }
    return command;
}

// A `formatter` given as a table: a command of our own and its suffix. The
// command is only validated here, never run.
Expected<FormatterCommand, Diagnostic> parse_formatter_table(const toml::table& table) {
    if (auto key = first_unknown_key(table, {"command", "path_suffix"})) {
        return failure("unknown embedded formatter key: " + *key);
    }
    auto command = parse_formatter_command(table.get("command"));
    if (!command) {
        return unexpected(command.error());
    }
    const toml::node* suffix = table.get("path_suffix");
    if (suffix == nullptr) {
        return failure("missing embedded formatter path_suffix");
    }
    if (!suffix->is_string()) {
        return failure("embedded formatter path_suffix must be a string");
    }
    if (suffix->as_string()->get().empty()) {
        return failure("embedded formatter path_suffix must not be empty");
    }
    return FormatterCommand{std::move(*command), suffix->as_string()->get(), false};
}

Expected<FormatterCommand, Diagnostic> parse_embedded_entry(const std::string& name,
                                                            const toml::node& value) {
    if (!is_trimmed_name(name)) {
        return failure("embedded formatter names must be non-empty and trimmed");
    }
    if (is_reserved_directive_word(name)) {
        return failure("reserved fmt directive name: " + name);
    }
    const toml::table* entry = value.as_table();
    if (entry == nullptr) {
        return failure("embedded formatter entries must be tables");
    }
    const toml::node* formatter = entry->get("formatter");
    if (formatter == nullptr) {
        return failure("embedded formatter entries must contain formatter");
    }
    if (auto key = first_unknown_key(*entry, {"formatter"})) {
        return failure("unknown embedded formatter entry key: " + *key);
    }
    if (const toml::value<std::string>* shorthand = formatter->as_string()) {
        auto resolved = builtin_formatter_command(shorthand->get());
        if (!resolved) {
            return failure("unknown embedded formatter shorthand: " + shorthand->get());
        }
        return std::move(*resolved);
    }
    if (const toml::table* table = formatter->as_table()) {
        return parse_formatter_table(*table);
    }
    return failure("embedded formatter must be a string or table");
}

Check parse_embedded_config(const toml::node& value,
                            std::map<std::string, FormatterCommand>& embedded) {
    const toml::table* table = value.as_table();
    if (table == nullptr) {
        return fault("embedded config must be a table");
    }
    for (const std::string& name : sorted_keys(*table)) {
        auto resolved = parse_embedded_entry(name, *table->get(name));
        if (!resolved) {
            return resolved.error();
        }
        embedded[name] = std::move(*resolved);
    }
    return std::nullopt;
}

bool is_path_separator(char c) {
    return c == '/' || c == '\\';
}

// The components of a key, split at "/" and at backslashes, as written.
std::vector<std::string_view> split_key(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= key.size(); ++i) {
        if (i == key.size() || is_path_separator(key[i])) {
            parts.push_back(key.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Keys are resolved against the configuration's directory on every platform,
// so the test is done on the text: no root or network share (a leading
// separator), no drive ("C:"), no "..".
bool is_relative_key(std::string_view key) {
    if (is_path_separator(key.front())) {
        return false;
    }
    if (key.size() >= 2 && is_ascii_letter(key[0]) && key[1] == ':') {
        return false;
    }
    for (std::string_view part : split_key(key)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// "paths." and the key with every separator shown as a dot.
std::string path_display_name(std::string_view key) {
    std::string name = "paths.";
    for (char c : key) {
        name += is_path_separator(c) ? '.' : c;
    }
    return name;
}

Check read_path_template(const toml::node& value, const std::string& name,
                         std::optional<std::vector<DelimiterPair>>& replace,
                         std::vector<DelimiterPair>& add) {
    auto lists = read_template_table(value, name, "unknown path template config key: ");
    if (!lists) {
        return lists.error();
    }
    replace = std::move(lists->replace);
    add = std::move(lists->add);
    return std::nullopt;
}

Expected<PathConfig, Diagnostic> parse_path_entry(const std::string& key, const toml::node& value) {
    if (key.empty()) {
        return failure("path config keys must not be empty");
    }
    if (!is_relative_key(key)) {
        return failure("path config keys must be relative and must not contain ..");
    }
    const std::string display = path_display_name(key);
    const toml::table* entry = value.as_table();
    if (entry == nullptr) {
        return failure(display + " must be a table");
    }
    if (auto unknown = first_unknown_key(*entry, {"template", "embedded_markdown"})) {
        return failure("unknown path config key: " + display + "." + *unknown);
    }
    PathConfig config;
    config.key = std::filesystem::path(key);
    if (const toml::node* templ = entry->get("template")) {
        if (auto error = read_path_template(*templ, display + ".template", config.template_replace,
                                            config.template_add)) {
            return unexpected(*error);
        }
    }
    if (const toml::node* markdown = entry->get("embedded_markdown")) {
        const std::string name = display + ".embedded_markdown";
        const toml::table* table = markdown->as_table();
        if (table == nullptr) {
            return failure(name + " must be a table");
        }
        if (auto unknown = first_unknown_key(*table, {"template"})) {
            return failure("unknown path config key: " + name + "." + *unknown);
        }
        if (const toml::node* templ = table->get("template")) {
            if (auto error =
                    read_path_template(*templ, name + ".template", config.embedded_markdown_replace,
                                       config.embedded_markdown_add)) {
                return unexpected(*error);
            }
        }
    }
    return config;
}

Expected<std::vector<PathConfig>, Diagnostic> parse_paths_config(const toml::node& value) {
    const toml::table* table = value.as_table();
    if (table == nullptr) {
        return failure("paths config must be a table");
    }
    std::vector<PathConfig> paths;
    for (const std::string& key : sorted_keys(*table)) {
        auto entry = parse_path_entry(key, *table->get(key));
        if (!entry) {
            return unexpected(entry.error());
        }
        paths.push_back(std::move(*entry));
    }
    return paths;
}

// A syntax fault as the reader prints its own: the description, then its
// place on a second line.
std::string describe_toml_fault(std::string_view description, TomlPosition position) {
    return "invalid tovrin.toml: " + std::string(description) + "\n\t(error occurred at line " +
           std::to_string(position.line) + ", column " + std::to_string(position.column) + ")";
}

} // namespace

Expected<Config, Diagnostic> parse_config_text(std::string_view text) {
    // The reader only sees text that the guard let through, and its
    // positions are given back in the original text.
    auto guarded = guard_toml_text(text);
    if (!guarded) {
        return failure(describe_toml_fault(guarded.error().description, guarded.error().position));
    }
    toml::parse_result parsed = toml::parse(guarded->text);
    if (!parsed) {
        const toml::source_position& at = parsed.error().source().begin;
        const TomlPosition position =
            original_toml_position(*guarded, TomlPosition{at.line, at.column});
        return failure(describe_toml_fault(parsed.error().description(), position));
    }
    const toml::table& root = parsed.table();
    if (auto key = first_unknown_key(root, {"format", "template", "embedded", "paths"})) {
        return failure("unknown config key: " + *key);
    }

    Config config = default_config();
    if (const toml::node* templ = root.get("template")) {
        if (auto error = parse_template_config(*templ, config.template_delimiters)) {
            return unexpected(*error);
        }
        if (auto error = parse_template_config(*templ, config.embedded_markdown_delimiters)) {
            return unexpected(*error);
        }
    }
    if (const toml::node* format = root.get("format")) {
        if (auto error = parse_format_config(*format, config.format)) {
            return unexpected(*error);
        }
    }
    if (const toml::node* embedded = root.get("embedded")) {
        if (auto error = parse_embedded_config(*embedded, config.embedded)) {
            return unexpected(*error);
        }
    }
    if (const toml::node* paths = root.get("paths")) {
        auto entries = parse_paths_config(*paths);
        if (!entries) {
            return unexpected(entries.error());
        }
        config.paths = std::move(*entries);
    }
    return config;
}

} // namespace tovrin
