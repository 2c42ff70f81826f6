#include "core/options.h"

namespace tovrin {
namespace {

std::vector<DelimiterPair> default_delimiters() {
    return {{"{{", "}}"}, {"{%", "%}"}, {"{#", "#}"}, {"<%", "%>"}};
}

} // namespace

Config default_config() {
    Config config;
    config.template_delimiters = default_delimiters();
    config.embedded_markdown_delimiters = default_delimiters();
    return config;
}

// Every member is a value type, so the copy constructor already copies all
// lists, texts and formatter commands.
Config clone_config(const Config& config) {
    return config;
}

} // namespace tovrin
