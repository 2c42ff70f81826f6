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

} // namespace

DocumentKind document_kind_for_path(const std::filesystem::path& path) {
    const std::string name = file_name_of(path.native());
    if (name.empty() || name == "..") {
        return DocumentKind::Unsupported;
    }
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return DocumentKind::Unsupported;
    }
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (extension.empty() || validate_utf8(extension).has_value()) {
        return DocumentKind::Unsupported;
    }
    const std::string lowered = ascii_lowercase(extension);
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

} // namespace tovrin
