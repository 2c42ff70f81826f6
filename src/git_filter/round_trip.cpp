// The check formats with the very options the clean and smudge commands use,
// and from the directory Git runs its driver in (the top of the working
// tree, with the repository-relative path), so that configuration discovery
// finds exactly what the driver will find, wherever the command was started.

#include "git_filter/round_trip.h"

#include "core/utf8.h"
#include "git_filter/filter_driver.h"
#include "git_filter/filter_text.h"
#include "git_filter/git_process.h"
#include "git_filter/text_file.h"
#include "platform/working_directory.h"
#include "workspace/format_command.h"

#include <functional>
#include <system_error>

namespace tovrin {
namespace {

WrapMode column_wrap(std::uint64_t column) {
    return WrapMode{WrapKind::Column, column};
}

WrapMode sentence_wrap() {
    return WrapMode{WrapKind::Sentence, 0};
}

// Runs a step of the check from the top-level directory; a failure to get
// there ends the step like any other.
StepFailure from_top_level(const std::filesystem::path& top,
                           const std::function<StepFailure()>& step) {
    StepFailure outcome;
    if (auto failure = run_in_directory(top, [&] { outcome = step(); })) {
        return failure;
    }
    return outcome;
}

// The first component of `relative` below `top` (the file itself included)
// that is a symbolic link; none when the path is made of plain entries.
std::optional<std::filesystem::path> symbolic_link_on_path(const std::filesystem::path& top,
                                                           const std::filesystem::path& relative) {
    std::filesystem::path walked = top;
    for (const auto& component : relative) {
        walked /= component;
        std::error_code error;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(walked, error))) {
            return walked;
        }
    }
    return std::nullopt;
}

// The listing leaves tracked links out; a link that took a file's place
// since then must not lead a write outside the repository.
StepFailure refuse_link_on_path(const std::filesystem::path& top, const std::string& path) {
    if (const auto link = symbolic_link_on_path(top, path)) {
        std::string message = lossy_utf8((top / path).string());
        message.append(": failed to write smudged working-tree file: ");
        message.append(lossy_utf8(link->string())).append(" is a symbolic link");
        return message;
    }
    return std::nullopt;
}

// Runs "git add" with `arguments` for exactly the listed files. The paths go to
// Git on standard input, NUL-separated, so no command line outgrows the
// system's limit; ":(literal)" keeps a name with glob characters from
// matching other files.
StepFailure add_listed_files(const std::filesystem::path& top, std::vector<std::string> arguments,
                             const std::vector<std::string>& files) {
    std::string pathspecs;
    for (const std::string& path : files) {
        pathspecs += ":(literal)";
        pathspecs += path;
        pathspecs += '\0';
    }
    arguments.insert(arguments.begin(), "add");
    arguments.emplace_back("--pathspec-from-file=-");
    arguments.emplace_back("--pathspec-file-nul");
    auto result = run_git_checked(top, arguments, "git", std::move(pathspecs));
    if (!result) {
        return std::move(result.error());
    }
    return std::nullopt;
}

} // namespace

Expected<std::string, std::string> read_git_blob(const std::filesystem::path& top,
                                                 const std::string& path, BlobSource source) {
    // ":0:" names stage 0 explicitly: a bare ":" followed by a name such as
    // "1:notes.md" would be read as stage 1 of "notes.md".
    const std::string object = (source == BlobSource::Staged ? ":0:" : "HEAD:") + path;
    return git_stdout(top, {"show", object});
}

Expected<std::string, std::string> format_filter_text(const std::filesystem::path& path,
                                                      std::string text, WrapMode wrap) {
    auto filtered = filter_text(path, std::move(text), wrap);
    if (!filtered) {
        std::string line = diagnostic_line(filtered.error());
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        return unexpected(std::move(line));
    }
    return std::move(filtered->output);
}

StepFailure check_roundtrip(const std::filesystem::path& top, const std::vector<std::string>& files,
                            BlobSource source, std::uint64_t column, bool advise_renormalizing) {
    return from_top_level(top, [&]() -> StepFailure {
        std::string mismatches;
        std::string names;
        for (const std::string& path : files) {
            auto blob = read_git_blob(top, path, source);
            if (!blob) {
                return std::move(blob.error());
            }
            auto smudged = format_filter_text(path, *blob, column_wrap(column));
            if (!smudged) {
                return std::move(smudged.error());
            }
            auto cleaned = format_filter_text(path, std::move(*smudged), sentence_wrap());
            if (!cleaned) {
                return std::move(cleaned.error());
            }
            if (*cleaned != *blob) {
                if (!mismatches.empty()) {
                    mismatches += '\n';
                }
                mismatches += path + ": roundtrip failure: clean(smudge(blob)) != blob";
                names.append(" ").append(quote_for_shell(path));
            }
        }
        if (!mismatches.empty() && advise_renormalizing) {
            mismatches += "\nThese files were committed without the filter: what they hold is not "
                          "the filter's stored form, and every clone with the filter shows them "
                          "as modified. In a clone where the filter is set up, store them again "
                          "and commit:\n  git add --renormalize --" +
                          names +
                          "\n  git commit -m \"Store Markdown in the tovrin filter's form\"";
        }
        if (!mismatches.empty()) {
            return mismatches;
        }
        return std::nullopt;
    });
}

StepFailure check_out_from_index(const std::filesystem::path& top,
                                 const std::vector<std::string>& files) {
    if (files.empty()) {
        return std::nullopt;
    }
    std::string paths;
    for (const std::string& path : files) {
        if (auto failure = refuse_link_on_path(top, path)) {
            return failure;
        }
    }
    for (const std::string& path : files) {
        if (auto failure = remove_text_file(top / path)) {
            std::string message = lossy_utf8((top / path).string());
            message.append(": failed to remove file: ").append(*failure);
            return message;
        }
        paths += path;
        paths += '\0';
    }
    auto written = run_git_checked(top, {"checkout-index", "-f", "-u", "-z", "--stdin"}, "git",
                                   std::move(paths));
    if (!written) {
        return std::move(written.error());
    }
    return std::nullopt;
}

StepFailure refresh_index_entries(const std::filesystem::path& top,
                                  const std::vector<std::string>& files) {
    return add_listed_files(top, {}, files);
}

StepFailure stage_renormalized_files(const std::filesystem::path& top,
                                     const std::vector<std::string>& files) {
    return add_listed_files(top, {"--renormalize"}, files);
}

} // namespace tovrin
