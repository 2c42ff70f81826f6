#include "core/markdown/container_blocks.h"

#include "core/internal_error.h"

namespace tovrin {

std::size_t grid_table_end(const Source&, std::size_t, std::size_t) { internal_error("grid_table_end not built yet"); }
std::size_t multiline_table_end(const MultilineTableStart&) { internal_error("multiline_table_end not built yet"); }
std::size_t simple_table_end(const Source&, std::size_t, std::size_t) { internal_error("simple_table_end not built yet"); }
std::size_t pipe_table_end(const Source&, std::size_t, std::size_t) { internal_error("pipe_table_end not built yet"); }
std::size_t footnote_definition_end(const Source&, std::size_t, std::size_t) {
    internal_error("footnote_definition_end not built yet");
}
ContainerExtent block_quote_extent(const Source&, std::size_t, std::size_t) {
    internal_error("block_quote_extent not built yet");
}
ContainerExtent definition_list_extent(const Source&, std::size_t, std::size_t) {
    internal_error("definition_list_extent not built yet");
}
ContainerExtent list_extent(const Source&, std::size_t, std::size_t) { internal_error("list_extent not built yet"); }

} // namespace tovrin
