#include "platform/extended_attributes.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <sys/xattr.h>
#include <vector>

namespace tovrin {
namespace {

bool unsupported(int error_number) {
    return error_number == ENOTSUP || error_number == EOPNOTSUPP;
}

// Calls `query` with a buffer until it fits the answer (the answer may grow
// between the call that sizes it and the one that reads it). Absent with
// errno set when the system refuses.
template <typename Query>
std::optional<std::string> read_sized(Query query) {
    std::string buffer;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t needed = query(nullptr, 0);
        if (needed < 0) {
            return std::nullopt;
        }
        if (needed == 0) {
            return buffer; // most files have no attribute: one call
        }
        buffer.resize(static_cast<std::size_t>(needed));
        const ssize_t got = query(buffer.data(), buffer.size());
        if (got >= 0) {
            buffer.resize(static_cast<std::size_t>(got));
            return buffer;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
    errno = ERANGE;
    return std::nullopt;
}

// The attribute names of the file; empty when its file system has none.
std::optional<std::vector<std::string>> attribute_names(int descriptor) {
    auto list = read_sized([descriptor](char* buffer, std::size_t size) {
        return ::flistxattr(descriptor, buffer, size);
    });
    if (!list) {
        if (unsupported(errno)) {
            return std::vector<std::string>{};
        }
        return std::nullopt;
    }
    // The list is a run of names, each ended by a NUL byte.
    std::vector<std::string> names;
    std::string_view rest = *list;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        const std::string_view name = rest.substr(0, end);
        if (!name.empty()) {
            names.emplace_back(name);
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return names;
}

} // namespace

AttributeCopy copy_extended_attributes(int original, int copy) {
    const auto names = attribute_names(original);
    if (!names) {
        return AttributeCopy::NotPossible;
    }
    for (const std::string& name : *names) {
        const auto value = read_sized([&](char* buffer, std::size_t size) {
            return ::fgetxattr(original, name.c_str(), buffer, size);
        });
        if (!value) {
            // Removed since it was listed: nothing to keep.
            if (errno == ENODATA) {
                continue;
            }
            return AttributeCopy::NotPossible;
        }
        if (::fsetxattr(copy, name.c_str(), value->data(), value->size(), 0) != 0) {
            return AttributeCopy::NotPossible;
        }
    }
    // The new file may have been given attributes of its own on creation: a
    // default ACL of the directory, or a security label by policy, which the
    // loop above has replaced only where the original has one.
    const auto copy_names = attribute_names(copy);
    if (!copy_names) {
        return AttributeCopy::NotPossible;
    }
    for (const std::string& name : *copy_names) {
        if (std::find(names->begin(), names->end(), name) != names->end()) {
            continue;
        }
        if (::fremovexattr(copy, name.c_str()) != 0 && errno != ENODATA) {
            return AttributeCopy::NotPossible;
        }
    }
    return AttributeCopy::Copied;
}

} // namespace tovrin
