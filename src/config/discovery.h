// Finding the tovrin.toml that applies to a path, loading it, and the
// effective configuration of one file with the file's `paths` entries applied.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/options.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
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

// The configuration files loaded during one workspace run, by the path that
// discovery built for them. Owned by the dispatching thread alone. With an
// explicit --config file the dispatcher loads that file once before the first
// job and gives every file effective_config_for of it; the cache stays empty.
struct ConfigCache {
    std::map<std::filesystem::path, Config> loaded;
    // The discovered file (or none) by the directory that discovery starts
    // from, as written.
    std::unordered_map<std::string, std::optional<std::filesystem::path>> discovered;
    std::optional<Config> defaults; // built once, for files without a configuration file
};

// The effective configuration of a dispatched file when no explicit file was
// given: each discovered file is read and parsed at most once per cache.
Expected<Config, Diagnostic> cached_config_for(ConfigCache& cache,
                                               const std::filesystem::path& file);

} // namespace tovrin
