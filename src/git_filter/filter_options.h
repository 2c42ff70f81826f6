// The fixed formatting options of the Git filter, shared by the clean and
// smudge commands and the round-trip check, so that the check exercises
// exactly the formatting Git will apply.
#pragma once

#include "core/options.h"
#include "core/wrap_mode.h"

namespace tovrin {

FormatOptions git_filter_format_options(WrapMode wrap);

// The wrap override pins the wrap mode against configuration files and
// front matter.
RunOptions git_filter_run_options(WrapMode wrap);

} // namespace tovrin
