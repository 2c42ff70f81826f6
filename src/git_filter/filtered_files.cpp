// Git's line forms quote names with unusual bytes, so both queries use their
// NUL-separated forms and take every name exactly as stored. Every tracked
// regular file goes to one attribute query on its standard input: one child
// however many files there are, no command line that could grow beyond the
// system's limit, and a file that Git would filter but we cannot format is
// found before anything is set up around it. Names are checked for UTF-8
// only where we keep them: a stray undecodable name elsewhere in the
// repository is none of our business.

#include "git_filter/filtered_files.h"

#include "core/document_kind.h"
#include "core/utf8.h"
#include "git_filter/git_process.h"

#include <string_view>

namespace tovrin {
namespace {

// Of the tagged index entries ("tag mode object stage<TAB>path"), the paths
// of regular files, each once (a conflicted path has one entry per stage).
// Symbolic links, submodules and sparse directory entries are not files we
// may format or write through, and an entry outside a sparse checkout
// (tag "S") has no file in the working tree to smudge.
std::vector<std::string_view> tracked_regular_files(std::string_view tagged_output) {
    std::vector<std::string_view> paths;
    std::string_view previous;
    bool have_previous = false;
    for (const std::string_view entry : nul_fields(tagged_output)) {
        const std::size_t tab = entry.find('\t');
        const std::size_t after_tag = entry.find(' ');
        if (tab == std::string_view::npos || after_tag == std::string_view::npos ||
            after_tag > tab) {
            continue;
        }
        const std::string_view path = entry.substr(tab + 1);
        if (have_previous && path == previous) {
            continue;
        }
        previous = path;
        have_previous = true;
        const std::string_view tag = entry.substr(0, after_tag);
        const std::string_view rest = entry.substr(after_tag + 1);
        const std::string_view mode = rest.substr(0, rest.find(' '));
        if (tag != "S" && (mode == "100644" || mode == "100755")) {
            paths.push_back(path);
        }
    }
    return paths;
}

} // namespace

Expected<std::vector<std::string>, std::string>
list_markdown_files_with_own_filter(const std::filesystem::path& top) {
    auto listing = run_git_checked(top, {"ls-files", "-t", "-s", "-z"}, "git");
    if (!listing) {
        return unexpected(std::move(listing.error()));
    }
    std::vector<std::string_view> markdown;
    for (const std::string_view path : tracked_regular_files(listing->standard_output)) {
        if (document_kind_for_path(std::filesystem::path(std::string(path))) ==
            DocumentKind::Markdown) {
            markdown.push_back(path);
        }
    }
    std::vector<std::string> own;
    if (markdown.empty()) {
        return own;
    }
    auto answers = filter_attributes(top, markdown);
    if (!answers) {
        return unexpected(std::move(answers.error()));
    }
    // Three fields per answer: path, attribute name, value.
    const std::vector<std::string_view> fields = nul_fields(*answers);
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
        if (fields[i + 2] != "unspecified" && fields[i + 2] != "tovrin-md") {
            own.emplace_back(fields[i]);
        }
    }
    return own;
}

Expected<std::vector<std::string>, std::string>
list_filtered_markdown_files(const std::filesystem::path& top,
                             std::vector<std::string>* skipped_names) {
    auto listing = run_git_checked(top, {"ls-files", "-t", "-s", "-z"}, "git");
    if (!listing) {
        return unexpected(std::move(listing.error()));
    }
    const std::vector<std::string_view> files = tracked_regular_files(listing->standard_output);
    if (files.empty()) {
        return std::vector<std::string>{};
    }
    auto answers = filter_attributes(top, files);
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
        while (next < files.size() && files[next] != fields[i]) {
            ++next;
        }
        if (next == files.size()) {
            break;
        }
        const std::string_view path = files[next];
        ++next;
        if (!is_valid_utf8(path)) {
            if (skipped_names != nullptr) {
                skipped_names->emplace_back(path);
                continue;
            }
            return unexpected(lossy_utf8(path) + ": path is not valid UTF-8");
        }
        // Git would run the filter on this file at every add, and the filter
        // refuses what it cannot format.
        if (document_kind_for_path(std::filesystem::path(std::string(path))) !=
            DocumentKind::Markdown) {
            return unexpected(std::string(path) + ": unsupported Git filter path");
        }
        kept.emplace_back(path);
    }
    return kept;
}

} // namespace tovrin
