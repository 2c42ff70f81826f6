// Finding the tovrin.toml that applies to a path, loading it, and the
// effective configuration of one file with the file's `paths` entries applied.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/options.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovrin {

// The nearest regular file "tovrin.toml" in the directory of the path or one
// of its ancestors, found lexically on the path as written: an absolute path
// is searched up to its root, a relative one up to its first component and
// then the current directory, never above it. The result is the candidate as
// built ("tovrin.toml" alone for a bare file name). Never fails: a candidate
// that cannot be examined counts as absent.
std::optional<std::filesystem::path> discover_config_file(const std::filesystem::path& path);

// Reads and parses a configuration file and records its directory in
// `config_dir`. Every failure is an error at line 1, column 1 that names the
// path exactly as passed in.
Expected<Config, Diagnostic> load_config_file(const std::filesystem::path& path);

// The canonical path when the path exists; otherwise its absolute form,
// normalised lexically ("." dropped, ".." removing the component before it).
std::filesystem::path absolute_normalized_path(const std::filesystem::path& path);

// A copy of the configuration with the pair lists adjusted by every `paths`
// entry that names the file or a directory above it, shallower keys first.
Config effective_config_for(const Config& config, const std::filesystem::path& file);

// The effective configuration of one path: from the explicit file when one is
// given, else from the discovered file, else the defaults. Each call reads
// its file anew.
Expected<Config, Diagnostic>
resolve_config_for_path(const std::filesystem::path& path,
                        const std::optional<std::filesystem::path>& explicit_config);

// Hashes a string key and any text compared with it, so that looking a key
// up needs no string of its own.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// The configuration files loaded during one workspace run, by the path that
// discovery built for them. Owned by the dispatching thread alone. With an
// explicit --config file the dispatcher loads that file once before the first
// job and gives every file effective_config_for of it; the cache stays empty.
struct ConfigCache {
    // Each loaded file once; jobs share it read-only.
    std::map<std::filesystem::path, std::shared_ptr<const Config>> loaded;
    // What discovery found (or that it found nothing) from every directory
    // searched so far, by the directory as discovery wrote it. A search
    // stops at the first directory it already knows, so each directory is
    // looked at once per run however many files lie below it.
    std::unordered_map<std::string, std::optional<std::filesystem::path>> discovered;
    // The configuration of the files met so far, by the text of their path
    // before their name, which decides where discovery starts.
    std::unordered_map<std::string, std::shared_ptr<const Config>, TextHash, std::equal_to<>>
        by_file_directory;
    std::shared_ptr<const Config> defaults; // for files without a configuration file
};

// discover_config_file with the answers remembered in the cache.
std::optional<std::filesystem::path> discover_config_file_cached(ConfigCache& cache,
                                                                 const std::filesystem::path& path);

// The effective configuration of a file under a loaded one, which nobody
// changes: the loaded configuration itself when it has no `paths` entries
// (every file of it then shares one), otherwise a new one for the file.
std::shared_ptr<const Config> shared_effective_config(const std::shared_ptr<const Config>& config,
                                                      const std::filesystem::path& file);

// The effective configuration of a dispatched file when no explicit file was
// given: each discovered file is read and parsed at most once per cache.
Expected<std::shared_ptr<const Config>, Diagnostic>
cached_config_for(ConfigCache& cache, const std::filesystem::path& file);

} // namespace tovrin
