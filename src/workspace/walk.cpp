#include "workspace/walk.h"

#include "workspace/ignore_stack.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

namespace tovrin {
namespace fs = std::filesystem;
namespace {

struct Child {
    std::string name;
    WalkEntryType type = WalkEntryType::Other;
    std::string error; // the type could not be read
};

struct Listing {
    std::vector<Child> children;
    std::string error;
};

std::string describe(std::string_view what, const fs::path& path, const std::error_code& error) {
    return std::string(what) + " " + path.string() + ": " + error.message();
}

WalkEntryType entry_type(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return WalkEntryType::Directory;
    case fs::file_type::regular:
        return WalkEntryType::RegularFile;
    case fs::file_type::symlink:
        return WalkEntryType::Symlink;
    default:
        return WalkEntryType::Other;
    }
}

// The entries of a directory in name order. A failure part way keeps the
// entries read before it.
Listing list_directory(const fs::path& directory) {
    Listing listing;
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        Child child;
        child.name = entries->path().filename().string();
        std::error_code type_error;
        const fs::file_status status = entries->symlink_status(type_error);
        if (type_error) {
            child.error = describe("cannot read the type of", entries->path(), type_error);
        } else {
            child.type = entry_type(status.type());
        }
        listing.children.push_back(std::move(child));
    }
    if (error) {
        listing.error = describe("cannot read directory", directory, error);
    }
    std::sort(listing.children.begin(), listing.children.end(),
              [](const Child& a, const Child& b) { return file_name_order(a.name, b.name) < 0; });
    return listing;
}

bool has_child(const Listing& listing, std::string_view name) {
    return std::any_of(listing.children.begin(), listing.children.end(),
                       [&](const Child& child) { return child.name == name; });
}

bool exists_no_follow(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

std::optional<fs::path> global_excludes_path() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    if (config_home != nullptr && *config_home != '\0') {
        return fs::path(config_home) / "git" / "ignore";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".config" / "git" / "ignore";
    }
    return std::nullopt;
}

std::optional<IgnoreFile> take(LoadedIgnoreFile loaded, std::vector<std::string>& problems) {
    problems.insert(problems.end(), loaded.problems.begin(), loaded.problems.end());
    return std::move(loaded.file);
}

std::string child_key(const std::string& key, const std::string& name) {
    return key.empty() ? name : key + "/" + name;
}

class Walker {
public:
    explicit Walker(const WalkVisitor& visit) : visit_(visit) {}

    void run(const fs::path& start) {
        std::error_code error;
        const fs::path real = fs::canonical(start, error);
        if (error) {
            emit_error(start, describe("cannot read directory", start, error));
            return;
        }
        // The directories above the start, from the root down, are looked at
        // one by one rather than listed: only their ignore files matter.
        std::vector<std::string> ancestor_problems;
        std::vector<std::string> start_problems;
        fs::path directory = real.root_path();
        std::string key;
        for (const fs::path& part : real.relative_path()) {
            push_level(directory, key, ancestor_problems, start_problems,
                       [&](std::string_view name) { return exists_no_follow(directory / name); });
            directory /= part;
            key = child_key(key, part.string());
        }

        Listing listing = list_directory(start);
        push_level(start, key, start_problems, start_problems,
                   [&](std::string_view name) { return has_child(listing, name); });
        if (emit_entry(start, WalkEntryType::Directory, std::move(start_problems))) {
            for (const std::string& problem : ancestor_problems) {
                if (!emit_error(start, problem)) {
                    break;
                }
            }
        }
        descend(start, key, listing);
    }

private:
    // Adds the level of a directory: its ignore files and, at a repository
    // root, the repository's excludes. `has` tells whether the directory
    // holds an entry of the given name. Problems with the global excludes go
    // to `global_problems`, the others to `problems`.
    void push_level(const fs::path& directory, const std::string& key,
                    std::vector<std::string>& problems, std::vector<std::string>& global_problems,
                    const std::function<bool(std::string_view)>& has) {
        IgnoreLevel level;
        level.base_length = ignore_base_length(key);
        level.repository_root = has(".git") || has(".jj");
        if (has(".ignore")) {
            level.dot_ignore = take(load_ignore_file(directory / ".ignore"), problems);
        }
        if ((level.repository_root || inside_repository(stack_)) && has(".gitignore")) {
            level.gitignore = take(load_ignore_file(directory / ".gitignore"), problems);
        }
        if (level.repository_root) {
            std::error_code ignored;
            if (fs::is_directory(directory / ".git", ignored)) {
                level.info_exclude =
                    take(load_ignore_file(directory / ".git" / "info" / "exclude"), problems);
            }
            if (!global_loaded_) {
                global_loaded_ = true;
                if (const auto path = global_excludes_path()) {
                    stack_.global_excludes = take(load_ignore_file(*path), global_problems);
                }
            }
        }
        stack_.levels.push_back(std::move(level));
    }

    // Walks the entries of a directory whose level is on top of the stack,
    // and takes the level off when done.
    void descend(const fs::path& directory, const std::string& key, const Listing& listing) {
        if (!listing.error.empty()) {
            emit_error(directory, listing.error);
        }
        for (const Child& child : listing.children) {
            if (stopped_) {
                break;
            }
            if (child.name.starts_with('.')) {
                continue;
            }
            const fs::path path = directory / child.name;
            if (!child.error.empty()) {
                emit_error(path, child.error);
                continue;
            }
            const std::string below = child_key(key, child.name);
            if (is_ignored(stack_, below, child.type == WalkEntryType::Directory)) {
                continue;
            }
            if (child.type != WalkEntryType::Directory) {
                emit_entry(path, child.type, {});
                continue;
            }
            const Listing inner = list_directory(path);
            std::vector<std::string> problems;
            push_level(path, below, problems, problems,
                       [&](std::string_view name) { return has_child(inner, name); });
            if (emit_entry(path, WalkEntryType::Directory, std::move(problems))) {
                descend(path, below, inner);
            } else {
                stack_.levels.pop_back();
            }
        }
        stack_.levels.pop_back();
    }

    bool emit(const WalkItem& item) {
        if (!stopped_ && !visit_(item)) {
            stopped_ = true;
        }
        return !stopped_;
    }

    bool emit_entry(const fs::path& path, WalkEntryType type, std::vector<std::string> problems) {
        WalkItem item;
        item.path = path;
        item.type = type;
        item.ignore_problems = std::move(problems);
        return emit(item);
    }

    bool emit_error(const fs::path& path, std::string description) {
        WalkItem item;
        item.kind = WalkItemKind::Error;
        item.path = path;
        item.error = std::move(description);
        return emit(item);
    }

    const WalkVisitor& visit_;
    IgnoreStack stack_;
    bool global_loaded_ = false;
    bool stopped_ = false;
};

} // namespace

void walk_directory(const fs::path& start, const WalkVisitor& visit) {
    Walker walker(visit);
    walker.run(start);
}

std::strong_ordering file_name_order(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t index = 0; index < common; ++index) {
        const auto left = static_cast<unsigned char>(a[index]);
        const auto right = static_cast<unsigned char>(b[index]);
        if (left != right) {
            return left <=> right;
        }
    }
    return a.size() <=> b.size();
}

} // namespace tovrin
