#include "plugins/registry.h"

namespace tovrin {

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
