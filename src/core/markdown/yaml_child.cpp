#include "core/markdown/yaml_child.h"

#include "core/internal_error.h"
#include "core/yaml/region.h"

namespace tovrin {

YamlFormatMode yaml_mode_for_host_byte(MarkdownHostByte host_byte) {
    switch (host_byte) {
    case 0:
        return kYamlModeUnscanned;
    case 1:
        return kYamlModeStandard;
    case 2:
        return YamlFormatMode{0, false, false, false};
    case 3:
        return YamlFormatMode{0, false, true, false};
    default:
        internal_error("Markdown host byte out of range");
    }
}

Expected<Document, Diagnostic> format_yaml_child(const Source& source, std::uint64_t start,
                                                 std::uint64_t end, FormatOptions& options,
                                                 const Config& config, MarkdownHostByte host_byte) {
    return format_yaml_region(source, start, end, options, config,
                              yaml_mode_for_host_byte(host_byte));
}

Config child_format_options(const Config& config, const std::vector<DelimiterPair>& pairs) {
    Config child = clone_config(config);
    child.template_delimiters = pairs;
    return child;
}

} // namespace tovrin
