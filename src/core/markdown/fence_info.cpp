#include "core/markdown/fence_info.h"

#include "core/internal_error.h"

namespace tovrin {

std::optional<std::string_view> fence_info(std::string_view) { internal_error("fence_info not built yet"); }
std::vector<std::string_view> fence_info_words(std::string_view) { internal_error("fence_info_words not built yet"); }
bool is_raw_attribute(std::string_view) { internal_error("is_raw_attribute not built yet"); }
std::optional<std::string> normalize_fence_language(std::string_view) { internal_error("normalize_fence_language not built yet"); }
std::optional<std::string> code_fence_language(std::string_view) { internal_error("code_fence_language not built yet"); }
std::vector<std::string_view> split_white_space_words(std::string_view) { internal_error("split_white_space_words not built yet"); }
bool contains_white_space(std::string_view) { internal_error("contains_white_space not built yet"); }

} // namespace tovrin
