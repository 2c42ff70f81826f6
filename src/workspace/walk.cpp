#include "workspace/walk.h"

#include "workspace/global_excludes.h"
#include "workspace/ignore_stack.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace tovrin {
namespace fs = std::filesystem;
namespace {

std::string describe(std::string_view what, std::string_view path, const std::error_code& error) {
    return std::string(what) + " " + std::string(path) + ": " + error.message();
}

// The entry is no longer there: removed since the listing, or a directory on
// its way replaced by something else.
bool is_gone(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// Appends a name with one "/" before it, as std::filesystem::path's "/"
// does: none after a path that already ends in one.
void append_name(std::string& path, std::string_view name) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
}

// Keys (see ignore_stack.h) have no leading "/": the root's key is empty.
void append_key(std::string& key, std::string_view name) {
    if (!key.empty()) {
        key += '/';
    }
    key += name;
}

fs::path joined(std::string directory, std::string_view name) {
    append_name(directory, name);
    return fs::path(std::move(directory));
}

void sort_by_name(DirectoryListing& listing) {
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const ListedEntry& a, const ListedEntry& b) {
                  return file_name_order(a.name, b.name) < 0;
              });
}

// Whether a listing sorted by name holds an entry of that name.
bool has_entry(const DirectoryListing& listing, std::string_view name) {
    const auto found = std::lower_bound(listing.entries.begin(), listing.entries.end(), name,
                                        [](const ListedEntry& entry, std::string_view wanted) {
                                            return file_name_order(entry.name, wanted) < 0;
                                        });
    return found != listing.entries.end() && found->name == name;
}

bool exists_no_follow(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::optional<IgnoreFile> take(LoadedIgnoreFile loaded, std::vector<std::string>& problems) {
    problems.insert(problems.end(), loaded.problems.begin(), loaded.problems.end());
    return std::move(loaded.file);
}

// At most this many directories are held open at once. A directory is held
// while entries that may need it (directories to open, entries to examine)
// are still to come, so a chain of nested directories holds one or two; only
// a tree that branches at many levels on the way down reaches the limit, and
// below that its directories are opened by their paths.
constexpr std::size_t kMaxOpenDirectories = 64;

constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

// An open directory of the walk: its entries, sorted, and how far they have
// been taken.
struct Frame {
    DirectoryListing listing;
    std::size_t next = 0;
    std::size_t path_length = 0; // of the directory's path in the path buffer
    std::size_t key_length = 0;  // of its key in the key buffer
    bool has_level = false;      // it put a level on the ignore stack
    // The last entry that may need the directory's handle, or kNoEntry.
    std::size_t last_needing_handle = kNoEntry;
};

// The last entry that is not hidden and is, or may be, a directory.
std::size_t last_needing_handle(const DirectoryListing& listing) {
    for (std::size_t index = listing.entries.size(); index > 0; --index) {
        const ListedEntry& entry = listing.entries[index - 1];
        if (!entry.name.starts_with('.') &&
            (!entry.type || *entry.type == WalkEntryType::Directory)) {
            return index - 1;
        }
    }
    return kNoEntry;
}

class Walker {
public:
    Walker(const WalkVisitor& visit, const WalkFileSystem& file_system)
        : visit_(visit), file_system_(file_system) {}

    void run(const fs::path& start) {
        path_ = start.native();
        std::error_code error;
        const fs::path real = fs::canonical(start, error);
        if (error) {
            emit_error(describe("cannot read directory", path_, error));
            return;
        }
        // The directories above the start, from the root down, are looked at
        // one by one rather than listed: only their ignore files matter.
        std::vector<std::string> ancestor_problems;
        std::vector<std::string> start_problems;
        std::string directory = real.root_path().native();
        for (const fs::path& part : real.relative_path()) {
            push_level(directory, ancestor_problems, start_problems, [&](std::string_view name) {
                return exists_no_follow(joined(directory, name).native());
            });
            append_name(directory, part.native());
            append_key(key_, part.native());
        }

        Frame frame;
        frame.listing = file_system_.list(DirectoryHandle(), {}, path_);
        sort_by_name(frame.listing);
        frame.has_level =
            push_level(path_, start_problems, start_problems,
                       [&](std::string_view wanted) { return has_entry(frame.listing, wanted); });
        frame.path_length = path_.size();
        frame.key_length = key_.size();
        if (emit_entry(WalkEntryType::Directory, std::move(start_problems))) {
            for (std::string& problem : ancestor_problems) {
                if (!emit_error(std::move(problem))) {
                    break;
                }
            }
        }
        enter(std::move(frame));
        walk();
    }

private:
    // Takes the entries of the open directories one by one, depth first.
    void walk() {
        while (!frames_.empty() && !stopped_) {
            Frame& frame = frames_.back();
            if (frame.next == frame.listing.entries.size()) {
                release(frame);
                if (frame.has_level) {
                    stack_.levels.pop_back();
                }
                frames_.pop_back();
                continue;
            }
            const std::size_t index = frame.next++;
            const ListedEntry& entry = frame.listing.entries[index];
            // Hidden entries are left out on their name alone.
            if (entry.name.starts_with('.')) {
                continue;
            }
            path_.resize(frame.path_length);
            key_.resize(frame.key_length);
            append_name(path_, entry.name);
            append_key(key_, entry.name);
            // Visiting may open a directory, which moves the frames: no
            // reference into them is used after this.
            const std::size_t parent = frames_.size() - 1;
            visit(entry.type, std::string_view(path_).substr(path_.size() - entry.name.size()));
            if (index == frames_[parent].last_needing_handle) {
                release(frames_[parent]);
            }
        }
    }

    // Handles the entry whose path and key are in the buffers; `name` is
    // the end of the path.
    void visit(std::optional<WalkEntryType> type, std::string_view name) {
        const DirectoryHandle& parent = frames_.back().listing.handle;
        bool ignored = false;
        if (type) {
            ignored = is_ignored(stack_, key_, *type == WalkEntryType::Directory);
        } else {
            // The listing does not tell the type. It is read only when the
            // ignore rules do not already leave the entry out, whatever it is.
            const bool ignored_as_file = is_ignored(stack_, key_, false);
            const bool ignored_as_directory = is_ignored(stack_, key_, true);
            if (ignored_as_file && ignored_as_directory) {
                return;
            }
            const auto examined = file_system_.examine(parent, name, path_);
            if (!examined) {
                if (!is_gone(examined.error())) {
                    emit_error(describe("cannot read the type of", path_, examined.error()));
                }
                return;
            }
            type = *examined;
            ignored = *type == WalkEntryType::Directory ? ignored_as_directory : ignored_as_file;
        }
        if (ignored) {
            return;
        }
        if (*type != WalkEntryType::Directory) {
            emit_entry(*type, {});
            return;
        }
        Frame frame;
        frame.listing = file_system_.list(parent, name, path_);
        if (is_gone(frame.listing.error)) {
            return;
        }
        sort_by_name(frame.listing);
        std::vector<std::string> problems;
        frame.has_level = push_level(path_, problems, problems, [&](std::string_view wanted) {
            return has_entry(frame.listing, wanted);
        });
        frame.path_length = path_.size();
        frame.key_length = key_.size();
        if (!emit_entry(WalkEntryType::Directory, std::move(problems))) {
            if (frame.has_level) {
                stack_.levels.pop_back();
            }
            return;
        }
        enter(std::move(frame));
    }

    // Opens a directory whose entry was yielded: its entries come next.
    void enter(Frame frame) {
        const std::error_code error = frame.listing.error;
        frame.last_needing_handle = last_needing_handle(frame.listing);
        if (frame.listing.handle.is_open()) {
            if (frame.last_needing_handle == kNoEntry || open_directories_ >= kMaxOpenDirectories) {
                frame.listing.handle.close();
                frame.last_needing_handle = kNoEntry;
            } else {
                ++open_directories_;
            }
        }
        frames_.push_back(std::move(frame));
        if (error) {
            emit_error(describe("cannot read directory", path_, error));
        }
    }

    void release(Frame& frame) {
        if (frame.listing.handle.is_open()) {
            frame.listing.handle.close();
            --open_directories_;
        }
    }

    // Puts the level of the directory with the current key on the ignore
    // stack when it has anything to say: ignore files or a repository root.
    // `has` tells whether the directory holds an entry of the given name.
    // Problems with the global excludes go to `global_problems`, the others
    // to `problems`.
    bool push_level(const std::string& directory, std::vector<std::string>& problems,
                    std::vector<std::string>& global_problems,
                    const std::function<bool(std::string_view)>& has) {
        IgnoreLevel level;
        level.base_length = ignore_base_length(key_);
        level.repository_root = has(".git") || has(".jj");
        if (has(".ignore")) {
            level.dot_ignore = take(load_ignore_file(joined(directory, ".ignore")), problems);
        }
        if ((level.repository_root || inside_repository(stack_)) && has(".gitignore")) {
            level.gitignore = take(load_ignore_file(joined(directory, ".gitignore")), problems);
        }
        if (level.repository_root) {
            std::error_code ignored;
            if (fs::is_directory(joined(directory, ".git"), ignored)) {
                level.info_exclude = take(
                    load_ignore_file(joined(directory, ".git") / "info" / "exclude"), problems);
            }
            if (!global_loaded_) {
                global_loaded_ = true;
                load_global_excludes(directory, global_problems);
            }
        }
        if (!level.repository_root && !level.dot_ignore && !level.gitignore) {
            return false;
        }
        stack_.levels.push_back(std::move(level));
        return true;
    }

    void load_global_excludes(const std::string& repository, std::vector<std::string>& problems) {
        GlobalExcludesLocation location = locate_global_excludes();
        problems.insert(problems.end(), location.problems.begin(), location.problems.end());
        if (!location.path) {
            return;
        }
        // Git reads a relative path from the top of the repository, where
        // it runs.
        fs::path path = std::move(*location.path);
        if (path.is_relative()) {
            path = fs::path(repository) / path;
        }
        stack_.global_excludes = take(load_ignore_file(path), problems);
    }

    bool emit(const WalkItem& item) {
        if (!stopped_ && !visit_(item)) {
            stopped_ = true;
        }
        return !stopped_;
    }

    bool emit_entry(WalkEntryType type, std::vector<std::string> problems) {
        WalkItem item;
        item.path = path_;
        item.type = type;
        item.ignore_problems = std::move(problems);
        return emit(item);
    }

    bool emit_error(std::string description) {
        WalkItem item;
        item.kind = WalkItemKind::Error;
        item.path = path_;
        item.error = std::move(description);
        return emit(item);
    }

    const WalkVisitor& visit_;
    const WalkFileSystem& file_system_;
    IgnoreStack stack_;
    std::vector<Frame> frames_;
    std::size_t open_directories_ = 0;
    // The path of the current entry as the start was written, and its key.
    std::string path_;
    std::string key_;
    bool global_loaded_ = false;
    bool stopped_ = false;
};

} // namespace

void walk_directory(const fs::path& start, const WalkVisitor& visit,
                    const WalkFileSystem& file_system) {
    Walker walker(visit, file_system);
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
