#include "core/document_kind.h"

#include "core/ascii.h"
#include "core/utf8.h"

#include <string>

namespace tovrin {
namespace {

// The last component of a path, ignoring trailing separators, so that
// "notes.md/" names "notes.md" as users expect.
std::string file_name_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The extension of the path's file name, lowered; empty when it has none.
std::string lowered_extension(const std::filesystem::path& path) {
    const std::string name = file_name_of(path.native());
    if (name.empty() || name == "..") {
        return {};
    }
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return {};
    }
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (validate_utf8(extension).has_value()) {
        return {};
    }
    return ascii_lowercase(extension);
}

} // namespace

DocumentKind document_kind_for_path(const std::filesystem::path& path) {
    const std::string lowered = lowered_extension(path);
    if (lowered == "md" || lowered == "qmd" || lowered == "rmd") {
        return DocumentKind::Markdown;
    }
    if (lowered == "yml" || lowered == "yaml") {
        return DocumentKind::Yaml;
    }
    if (lowered == "py") {
        return DocumentKind::Python;
    }
    if (lowered == "r") {
        return DocumentKind::R;
    }
    return DocumentKind::Unsupported;
}

bool read_by_pandoc(const std::filesystem::path& path) {
    const std::string lowered = lowered_extension(path);
    return lowered == "qmd" || lowered == "rmd";
}

} // namespace tovrin
