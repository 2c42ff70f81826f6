// Git's line forms quote names with unusual bytes, so both queries use their
// NUL-separated forms and take every name exactly as stored. The attribute
// query gets all Markdown names at once on its standard input: one child
// however many files there are, and no command line that could grow beyond
// the system's limit.

#include "git_filter/filtered_files.h"

#include "core/document_kind.h"
#include "git_filter/git_process.h"

#include <string_view>

namespace tovrin {
namespace {

// The NUL-terminated fields of a "-z" output; a last field without its NUL
// counts too.
std::vector<std::string_view> nul_fields(std::string_view output) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\0', start);
        if (end == std::string_view::npos) {
            end = output.size();
        }
        fields.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Of the index entries ("mode object stage<TAB>path"), the paths of regular
// files, each once (a conflicted path has one entry per stage). Symbolic
// links, submodules and sparse directory entries are not files we may
// format or write through.
std::vector<std::string_view> tracked_regular_files(std::string_view staged_output) {
    std::vector<std::string_view> paths;
    std::string_view previous;
    bool have_previous = false;
    for (const std::string_view entry : nul_fields(staged_output)) {
        const std::size_t tab = entry.find('\t');
        if (tab == std::string_view::npos) {
            continue;
        }
        const std::string_view path = entry.substr(tab + 1);
        if (have_previous && path == previous) {
            continue;
        }
        previous = path;
        have_previous = true;
        const std::string_view mode = entry.substr(0, entry.find(' '));
        if (mode == "100644" || mode == "100755") {
            paths.push_back(path);
        }
    }
    return paths;
}

} // namespace

Expected<std::vector<std::string>, std::string>
list_filtered_markdown_files(const std::filesystem::path& top) {
    auto listing = git_stdout(top, {"ls-files", "-s", "-z"});
    if (!listing) {
        return unexpected(std::move(listing.error()));
    }
    std::vector<std::string> markdown;
    std::string query;
    for (const std::string_view path : tracked_regular_files(*listing)) {
        if (document_kind_for_path(std::filesystem::path(std::string(path))) !=
            DocumentKind::Markdown) {
            continue;
        }
        markdown.emplace_back(path);
        query.append(path).push_back('\0');
    }
    if (markdown.empty()) {
        return markdown;
    }

    auto result = run_git_child(top, {"check-attr", "--stdin", "-z", "filter"}, "git",
                                std::move(query));
    if (!result) {
        return unexpected(std::move(result.error()));
    }
    if (!result->exit.success()) {
        return unexpected(git_failure_message(*result, "git"));
    }
    auto answers = require_utf8_output(std::move(result->standard_output),
                                       "git output was not UTF-8: ");
    if (!answers) {
        return unexpected(std::move(answers.error()));
    }

    // Each answer is three fields: path, attribute name, value. Git answers
    // in the order it was asked, but matching by path keeps a surprise from
    // assigning one file's value to another.
    const std::vector<std::string_view> fields = nul_fields(*answers);
    std::vector<std::string> kept;
    std::size_t next = 0;
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        if (fields[i + 1] != "filter" || fields[i + 2] != "tovrin-md") {
            continue;
        }
        while (next < markdown.size() && markdown[next] != fields[i]) {
            ++next;
        }
        if (next < markdown.size()) {
            kept.push_back(std::move(markdown[next]));
            ++next;
        }
    }
    return kept;
}

} // namespace tovrin
