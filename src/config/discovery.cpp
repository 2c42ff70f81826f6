#include "config/discovery.h"

#include "config/config_file.h"
#include "core/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kConfigFileName = "tovrin.toml";

// The parent of a path taken on its text alone: the path without its last
// component, "" for a single relative component, and none for the empty path
// or a bare root. fs::path::parent_path() gives "/" for "/" and treats a
// trailing separator as a component, which would make an upward search loop
// at the root or search one directory twice.
std::optional<fs::path> lexical_parent(const fs::path& path) {
    const bool rooted = path.has_root_path();
    std::vector<fs::path> parts;
    for (const fs::path& element : path.relative_path()) {
        if (element.empty()) {
            continue;
        }
        // A "." counts only as the first component of a relative path.
        if (element == "." && (rooted || !parts.empty())) {
            continue;
        }
        parts.push_back(element);
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    fs::path parent = path.root_path();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parent /= parts[i];
    }
    return parent;
}

// Follows a symbolic link to its target; a directory of that name, a missing
// file or one that cannot be examined does not count.
bool is_regular_file_quietly(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error)) && !error;
}

fs::path current_directory_or_dot() {
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? fs::path(".") : current;
}

// The system's description of the last failed C library call.
std::string errno_message() {
    return std::error_code(errno, std::generic_category()).message();
}

// The whole file as bytes, or the system's description of why it could not
// be read.
Expected<std::string, std::string> read_whole_file(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return unexpected(errno_message());
    }
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    errno = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    const std::string message = failed ? errno_message() : std::string();
    std::fclose(file);
    if (failed) {
        return unexpected(message);
    }
    return bytes;
}

Expected<Config, Diagnostic> read_and_parse(const fs::path& path) {
    auto bytes = read_whole_file(path);
    if (!bytes) {
        return unexpected(diagnostic_from_message("failed to read config: " + bytes.error()));
    }
    if (validate_utf8(*bytes)) {
        return unexpected(
            diagnostic_from_message("failed to read config: stream did not contain valid UTF-8"));
    }
    return parse_config_text(*bytes);
}

// The directory that a loaded file's `paths` keys are resolved against.
fs::path config_directory_of(const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    if (!error) {
        return canonical.parent_path();
    }
    return lexical_parent(path).value_or(fs::path());
}

fs::path normalize_lexically(const fs::path& path) {
    std::vector<fs::path> kept;
    for (const fs::path& element : path.relative_path()) {
        if (element.empty() || element == ".") {
            continue;
        }
        if (element == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
            continue;
        }
        kept.push_back(element);
    }
    fs::path result = path.root_path();
    for (const fs::path& part : kept) {
        result /= part;
    }
    return result;
}

std::vector<std::string> path_components(const fs::path& path) {
    std::vector<std::string> parts;
    for (const fs::path& element : path) {
        if (!element.empty()) {
            parts.push_back(element.string());
        }
    }
    return parts;
}

// The components of a `paths` key: "/" and backslashes both separate, and
// empty and "." components are ignored. A leading "." is ignored as well, so
// that "./docs" names the same directory as "docs" and "." names the
// configuration's own directory instead of matching nothing.
std::vector<std::string> key_components(const fs::path& key) {
    std::vector<std::string> parts;
    std::string current;
    const std::string text = key.string();
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '\\') {
            if (!current.empty() && current != ".") {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current += text[i];
        }
    }
    return parts;
}

// The file's components below the base, or none when the file does not lie
// within it.
std::optional<std::vector<std::string>> components_below(const fs::path& base,
                                                         const fs::path& file) {
    const std::vector<std::string> base_parts = path_components(base);
    std::vector<std::string> file_parts = path_components(file);
    if (file_parts.size() < base_parts.size() ||
        !std::equal(base_parts.begin(), base_parts.end(), file_parts.begin())) {
        return std::nullopt;
    }
    file_parts.erase(file_parts.begin(),
                     file_parts.begin() + static_cast<std::ptrdiff_t>(base_parts.size()));
    return file_parts;
}

bool key_matches(const std::vector<std::string>& key, const std::vector<std::string>& relative) {
    return key.size() <= relative.size() && std::equal(key.begin(), key.end(), relative.begin());
}

void apply_path_config(const PathConfig& entry, Config& config) {
    if (entry.template_replace) {
        config.template_delimiters = *entry.template_replace;
    }
    config.template_delimiters.insert(config.template_delimiters.end(), entry.template_add.begin(),
                                      entry.template_add.end());
    if (entry.embedded_markdown_replace) {
        config.embedded_markdown_delimiters = *entry.embedded_markdown_replace;
    }
    config.embedded_markdown_delimiters.insert(config.embedded_markdown_delimiters.end(),
                                               entry.embedded_markdown_add.begin(),
                                               entry.embedded_markdown_add.end());
}

// The directory whose ancestors discovery searches for a path's file.
fs::path discovery_start(const fs::path& path) {
    return lexical_parent(path).value_or(fs::path("."));
}

} // namespace

std::optional<fs::path> discover_config_file(const fs::path& path) {
    ConfigCache single_search;
    return discover_config_file_cached(single_search, path);
}

Expected<Config, Diagnostic> load_config_file(const fs::path& path) {
    auto config = read_and_parse(path);
    if (!config) {
        return unexpected(diagnostic_with_path(std::move(config.error()), path));
    }
    config->config_dir = config_directory_of(path);
    return config;
}

fs::path absolute_normalized_path(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    if (!error) {
        return canonical;
    }
    const fs::path absolute = path.is_absolute() ? path : current_directory_or_dot() / path;
    return normalize_lexically(absolute);
}

Config effective_config_for(const Config& config, const fs::path& file) {
    Config effective = clone_config(config);
    if (config.paths.empty()) {
        return effective;
    }
    const fs::path base =
        absolute_normalized_path(config.config_dir.value_or(current_directory_or_dot()));
    const auto relative = components_below(base, absolute_normalized_path(file));
    if (!relative) {
        return effective;
    }

    struct Match {
        const PathConfig* entry;
        std::size_t depth;
    };
    std::vector<Match> matches;
    for (const PathConfig& entry : config.paths) {
        const std::vector<std::string> key = key_components(entry.key);
        if (key_matches(key, *relative)) {
            matches.push_back({&entry, key.size()});
        }
    }
    // Deeper keys are applied later, so their replacements win; equal depths
    // keep the byte order of their keys.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.depth < b.depth; });
    for (const Match& match : matches) {
        apply_path_config(*match.entry, effective);
    }
    return effective;
}

Expected<Config, Diagnostic>
resolve_config_for_path(const fs::path& path, const std::optional<fs::path>& explicit_config) {
    std::optional<fs::path> config_path = explicit_config;
    if (!config_path) {
        config_path = discover_config_file(path);
    }
    if (!config_path) {
        return default_config();
    }
    auto loaded = load_config_file(*config_path);
    if (!loaded) {
        return unexpected(std::move(loaded.error()));
    }
    return effective_config_for(*loaded, path);
}

std::optional<fs::path> discover_config_file_cached(ConfigCache& cache, const fs::path& path) {
    // Climb from the file's directory until a directory whose answer is
    // known, or one that holds the file; every directory passed on the way
    // shares that answer.
    std::vector<std::string> unknown;
    std::optional<fs::path> directory = discovery_start(path);
    std::optional<fs::path> found;
    while (directory) {
        const auto known = cache.discovered.find(directory->native());
        if (known != cache.discovered.end()) {
            found = known->second;
            break;
        }
        unknown.push_back(directory->native());
        fs::path candidate =
            directory->empty() ? fs::path(kConfigFileName) : *directory / kConfigFileName;
        if (is_regular_file_quietly(candidate)) {
            found = std::move(candidate);
            break;
        }
        directory = lexical_parent(*directory);
    }
    for (std::string& key : unknown) {
        cache.discovered.emplace(std::move(key), found);
    }
    return found;
}

std::shared_ptr<const Config> shared_effective_config(const std::shared_ptr<const Config>& config,
                                                      const fs::path& file) {
    if (config->paths.empty()) {
        return config;
    }
    return std::make_shared<const Config>(effective_config_for(*config, file));
}

namespace {

// The text of a path before its last component, separator included ("" for
// a bare name), when that component is a plain name. Discovery for such a
// path depends on this text alone, so files that share it share their
// configuration file.
std::optional<std::string_view> directory_text_of(const fs::path& path) {
    const std::string_view text = path.native();
    const std::size_t slash = text.rfind('/');
    const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view name = text.substr(name_start);
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return text.substr(0, name_start);
}

Expected<std::shared_ptr<const Config>, Diagnostic> discovered_config(ConfigCache& cache,
                                                                      const fs::path& file) {
    const std::optional<fs::path> discovered = discover_config_file_cached(cache, file);
    if (!discovered) {
        if (!cache.defaults) {
            cache.defaults = std::make_shared<const Config>(default_config());
        }
        return cache.defaults;
    }
    auto stored = cache.loaded.find(*discovered);
    if (stored == cache.loaded.end()) {
        auto loaded = load_config_file(*discovered);
        if (!loaded) {
            return unexpected(std::move(loaded.error()));
        }
        stored =
            cache.loaded.emplace(*discovered, std::make_shared<const Config>(std::move(*loaded)))
                .first;
    }
    return stored->second;
}

} // namespace

Expected<std::shared_ptr<const Config>, Diagnostic> cached_config_for(ConfigCache& cache,
                                                                      const fs::path& file) {
    // The common case, a file of a directory met before, costs one lookup.
    const std::optional<std::string_view> directory = directory_text_of(file);
    if (directory) {
        const auto known = cache.by_file_directory.find(*directory);
        if (known != cache.by_file_directory.end()) {
            return shared_effective_config(known->second, file);
        }
    }
    auto config = discovered_config(cache, file);
    if (!config) {
        return config;
    }
    if (directory) {
        cache.by_file_directory.emplace(std::string(*directory), *config);
    }
    return shared_effective_config(*config, file);
}

} // namespace tovrin
