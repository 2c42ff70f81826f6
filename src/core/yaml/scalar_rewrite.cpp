// Long-scalar rewrites into block scalars and the line cutter they share.
#include "core/yaml/scalar_rewrite.h"

#include "core/internal_error.h"

namespace tovrin {

// Each rewrite goes straight to internal_error with its own name and reads neither the node nor
// the options. The functions have a return type but no return statement, so they rely on
// internal_error not returning; running off the end would be undefined behaviour.
std::vector<std::string> fold_scalar_lines(std::string_view, std::uint64_t) {
    internal_error("fold_scalar_lines not built yet");
}
// No empty optional comes back from here, so a caller cannot take the call as a scalar left as it
// was.
std::optional<std::string> fold_long_flow_scalar(const Source&, const YamlNode&,
                                                 const FormatOptions&, std::optional<std::uint64_t>,
                                                 std::string_view, bool) {
    internal_error("fold_long_flow_scalar not built yet");
}
std::optional<std::string> quoted_to_literal_block(const Source&, const YamlNode&,
                                                   const FormatOptions&,
                                                   std::optional<std::uint64_t>, std::string_view,
                                                   bool) {
    internal_error("quoted_to_literal_block not built yet");
}
std::optional<std::string> reflow_block_scalar_text(std::string_view, const YamlNode&,
                                                    const FormatOptions&,
                                                    std::optional<std::uint64_t>) {
    internal_error("reflow_block_scalar_text not built yet");
}
// Takes the emit context and an index where the rewrites above take a YamlNode directly.
std::optional<std::string> rewrite_expanded_item_scalar(const YamlEmitContext&, std::uint32_t,
                                                        std::uint64_t, const FormatOptions&,
                                                        std::string_view) {
    internal_error("rewrite_expanded_item_scalar not built yet");
}

} // namespace tovrin
