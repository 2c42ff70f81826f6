/*
 * Resolves formatter names to the commands that run them, in two separate steps. The alias lookup
 * turns a name such as "typescript" into the built-in name "prettier-ts", and the built-in lookup
 * turns that name into a command with a path suffix, here ".ts". Neither step calls the other, so
 * a caller holding an alias has to chain them. Both read constant tables, and a name without a
 * match gives nullopt.
 */
#include "plugins/registry.h"

namespace tovrin {

namespace {

struct PrettierVariant {
    std::string_view name;
    std::string_view path_suffix;
};

// The suffix is stored rather than cut from the name because the two can differ:
// "prettier-postcss" goes with ".pcss".
constexpr PrettierVariant kPrettierVariants[] = {
    {"prettier-js", ".js"},        {"prettier-ts", ".ts"},       {"prettier-css", ".css"},
    {"prettier-jsx", ".jsx"},      {"prettier-tsx", ".tsx"},     {"prettier-json", ".json"},
    {"prettier-scss", ".scss"},    {"prettier-less", ".less"},   {"prettier-html", ".html"},
    {"prettier-jsonc", ".jsonc"},  {"prettier-json5", ".json5"}, {"prettier-graphql", ".graphql"},
    {"prettier-postcss", ".pcss"},
};

} // namespace

FormatterSpec prettier_formatter_spec(std::string_view path_suffix) {
    return FormatterSpec{
        {"prettier", "--stdin-filepath", "{path}"}, std::string(path_suffix), false};
}

std::optional<FormatterSpec> builtin_formatter_spec(std::string_view name) {
    if (name == "air") {
        return FormatterSpec{{"air", "format", "--stdin-file-path", "{path}"}, ".R", false};
    }
    if (name == "ruff") {
        // The notebook flag and the ".ipynb" suffix belong together: ruff takes its input for a
        // notebook because of that extension.
        return FormatterSpec{{"ruff", "format", "--stdin-filename", "{path}", "-"}, ".ipynb", true};
    }
    if (name == "mdformat") {
        // Reads the chunk from standard input and never sees a file name.
        return FormatterSpec{{"mdformat", "-"}, ".md", false};
    }
    for (const PrettierVariant& variant : kPrettierVariants) {
        if (variant.name == name) {
            return prettier_formatter_spec(variant.path_suffix);
        }
    }
    return std::nullopt;
}

// Each right-hand name must be one that builtin_formatter_spec accepts. A new row also needs
// kDefaultAliasCount raised; a count above the number of rows would leave empty rows at the end
// that match an empty name.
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

} // namespace tovrin
