// Proving on a repository's own files that the filter is lossless (smudge
// then clean gives back the stored text byte for byte), writing the smudged
// form into the working tree, and staging files again through the filter.
#pragma once

#include "core/expected.h"
#include "core/wrap_mode.h"
#include "git_filter/step_failure.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tovrin {

// Which version of a tracked file is read: the one in HEAD, or the one in
// the index.
enum class BlobSource : std::uint8_t { Committed, Staged };

// The text of a file's committed or staged version ("git show"), which must
// be UTF-8. `path` is repository-relative and "/"-separated.
Expected<std::string, std::string> read_git_blob(const std::filesystem::path& top,
                                                 const std::string& path, BlobSource source);

// Filters one text as the filter does, under `path` (configuration is
// discovered from it as given, relative to the current directory): a text
// the filter keeps as read comes back unchanged. A failure is the diagnostic
// line without its line feed.
Expected<std::string, std::string> format_filter_text(const std::filesystem::path& path,
                                                      std::string text, WrapMode wrap);

// Checks that every listed file comes back unchanged through smudge at
// `column` and then clean. Mismatches are gathered, one line each; a Git or
// formatting failure stops the check and is reported alone. Configuration is
// discovered as Git's driver sees it: from the top-level directory. With
// `advise_renormalizing`, mismatches of committed files are followed by the
// commands that store them in the filter's form.
StepFailure check_roundtrip(const std::filesystem::path& top, const std::vector<std::string>& files,
                            BlobSource source, std::uint64_t column,
                            bool advise_renormalizing = false);

// Writes each listed file from its staged text into the working tree as
// Git's own checkout does: through the filter driver configured now (none
// after teardown) and Git's line-ending conversion (core.autocrlf, eol).
// Git skips a file it takes to be up to date, so each file is removed
// first; the caller has made sure its text is in the index. Never writes
// through a symbolic link. Stops at the first failure.
StepFailure check_out_from_index(const std::filesystem::path& top,
                                 const std::vector<std::string>& files);

// Adds the listed files again ("add") so that Git records their sizes after
// the smudge. Git takes a tracked file whose size differs from the one it
// recorded as modified without reading it, so every smudged file would show
// as changed; once the driver is known to clean the working-tree files back
// to their blobs, this changes nothing but that record.
StepFailure refresh_index_entries(const std::filesystem::path& top,
                                  const std::vector<std::string>& files);

// Stages the listed files again through the filter ("add --renormalize"), in
// one Git run whatever the number of paths; each path matches only itself.
StepFailure stage_renormalized_files(const std::filesystem::path& top,
                                     const std::vector<std::string>& files);

} // namespace tovrin
