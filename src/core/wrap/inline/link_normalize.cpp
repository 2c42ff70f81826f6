#include "core/wrap/inline/link_normalize.h"

#include "core/internal_error.h"
#include "core/wrap/inline/scanner.h"

namespace tovrin {

std::string normalize_links(std::string_view) { internal_error("normalize_links not built yet"); }

std::optional<NormalizedLink> normalize_link(InlineScanner&, std::uint64_t, std::uint32_t) {
    internal_error("normalize_link not built yet");
}

std::optional<std::string> normalize_link_text(std::string_view, bool, std::uint32_t) {
    internal_error("normalize_link_text not built yet");
}

std::optional<ParsedDestination> parse_link_destination(std::string_view) {
    internal_error("parse_link_destination not built yet");
}

bool is_plain_link_destination(std::string_view) { internal_error("is_plain_link_destination not built yet"); }

std::string render_link_destination(const ParsedDestination&) {
    internal_error("render_link_destination not built yet");
}

std::string render_destination_title(std::string_view, const ParsedDestination&) {
    internal_error("render_destination_title not built yet");
}

std::optional<TrailingAttributes> normalize_trailing_attributes(std::string_view, std::uint64_t) {
    internal_error("normalize_trailing_attributes not built yet");
}

} // namespace tovrin
