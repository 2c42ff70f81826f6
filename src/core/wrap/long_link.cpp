#include "core/wrap/long_link.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<std::vector<std::string>> split_long_link(std::string_view, std::uint64_t) {
    internal_error("split_long_link not built yet");
}
std::vector<std::string> indent_link_pieces(const ParsedDestination&, std::uint64_t) {
    internal_error("indent_link_pieces not built yet");
}
std::optional<std::vector<std::string>> pack_piece_lines(std::span<const std::string_view>,
                                                         std::uint64_t,
                                                         std::uint64_t) {
    internal_error("pack_piece_lines not built yet");
}
bool destination_text_equals(std::string_view, const ParsedDestination&) {
    internal_error("destination_text_equals not built yet");
}
bool looks_like_attribute(std::string_view) {
    internal_error("looks_like_attribute not built yet");
}
bool has_text_beyond_punctuation(std::string_view) {
    internal_error("has_text_beyond_punctuation not built yet");
}
bool only_closers_and_punctuation(std::string_view) {
    internal_error("only_closers_and_punctuation not built yet");
}

} // namespace tovrin
