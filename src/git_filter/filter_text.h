// What the filter makes of one file's bytes: the formatted text, or the bytes
// unchanged with the reason they could not be formatted. Shared by the clean
// and smudge commands and the round trips of adopt, join and check, so that
// these prove exactly what Git will do.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "core/wrap_mode.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tovrin {

struct FilteredText {
    std::string output;
    // Set when `output` is the input unchanged because it could not be
    // formatted; the reason is for standard error.
    std::optional<Diagnostic> kept_as_read;
};

// Whether a wrap mode is the filter's clean direction (sentence); every
// column wrap is a smudge.
bool is_clean_wrap(WrapMode wrap);

// Filters `bytes` as the file `path` (configuration is discovered from it as
// given). A text holding Git conflict markers is kept as read in both
// directions: formatting would destroy the markers in the middle of a merge.
// Smudge keeps as read every text it cannot format (not UTF-8, a formatting
// or configuration error), so that a checkout never stops half way; clean
// refuses it with the diagnostic, so that nothing unformatted is stored
// silently.
Expected<FilteredText, Diagnostic> filter_text(const std::filesystem::path& path, std::string bytes,
                                               WrapMode wrap);

} // namespace tovrin
