/*
 * Turns an ignore file into a list of patterns and asks that list about paths. load_ignore_file
 * reads the whole file into memory and hands the text to parse_ignore_file, which keeps the
 * patterns in file order. match_ignore_file depends on that order, since it searches from the end.
 */
#include "workspace/ignore_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tovrin {
namespace {

std::string describe_read_failure(const std::filesystem::path& path, int error) {
    return "cannot read ignore file " + path.string() + ": " + std::strerror(error);
}

} // namespace

LoadedIgnoreFile parse_ignore_file(std::string_view text, std::string_view origin) {
    // Editors on Windows start files with a UTF-8 byte-order mark; Git skips
    // it, so it is not part of the first pattern.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    LoadedIgnoreFile loaded;
    // Makes the file present before any line is read, so an empty file gives an empty pattern list
    // rather than no file.
    loaded.file.emplace();
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its line feed: "a\nb" gives "a", then "b" with end at npos. A
        // final line feed adds no further line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Three outcomes: an error is reported with its line number, a pattern is kept, and a
        // blank or comment line adds nothing but has still been counted.
        auto pattern = parse_ignore_line(line);
        if (!pattern) {
            loaded.problems.push_back("invalid pattern in " + std::string(origin) + " on line " +
                                      std::to_string(line_number) + ": " + pattern.error());
        } else if (pattern->has_value()) {
            loaded.file->patterns.push_back(std::move(**pattern));
        }
    }
    return loaded;
}

LoadedIgnoreFile load_ignore_file(const std::filesystem::path& path) {
    std::error_code status_error;
    const auto status = std::filesystem::status(path, status_error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return {};
    }
    if (status_error) {
        return LoadedIgnoreFile{std::nullopt, {describe_read_failure(path, status_error.value())}};
    }
    // The status follows symbolic links, so a link to a regular file is read. Testing the type
    // before fopen also keeps a named pipe from blocking the open.
    if (status.type() != std::filesystem::file_type::regular) {
        return {};
    }
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        return LoadedIgnoreFile{std::nullopt, {describe_read_failure(path, errno)}};
    }
    std::string text;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, count);
    }
    // fread returns 0 both at the end and on an error, so only ferror tells them apart. After an
    // error the part already read is dropped.
    const bool failed = std::ferror(stream) != 0;
    // Saved before fclose, which may overwrite errno.
    const int error = errno;
    std::fclose(stream);
    if (failed) {
        return LoadedIgnoreFile{std::nullopt, {describe_read_failure(path, error)}};
    }
    return parse_ignore_file(text, path.string());
}

IgnoreVerdict match_ignore_file(const IgnoreFile& file, std::string_view relative_path,
                                bool is_directory) {
    // Backwards, so the first hit is the last matching line. With "*.log" followed by "!keep.log",
    // "keep.log" meets the negation first and gives Include, while "a.log" falls through to
    // Ignore.
    for (auto pattern = file.patterns.rbegin(); pattern != file.patterns.rend(); ++pattern) {
        if (ignore_pattern_matches(*pattern, relative_path, is_directory)) {
            return pattern->negated ? IgnoreVerdict::Include : IgnoreVerdict::Ignore;
        }
    }
    return IgnoreVerdict::None;
}

} // namespace tovrin
