// Telling, without starting anything, that a program cannot be found on the
// search path. A formatter that is not installed would otherwise cost a
// child process setup and one failed exec per search-path entry for every
// chunk it is asked to format; the answer is remembered for the run.
#pragma once

#include <string>

namespace tovrin {

// True when `program` (a bare name, without a slash) names no file in any
// entry of PATH (or of the system's default search path when PATH is unset),
// the case in which starting it could only fail with "not found". A name
// holding a slash, or a search that meets anything but a missing entry, gives
// false: the start itself then decides. Absent answers are remembered per
// program and PATH value; a program installed while we run is not seen.
bool program_is_absent(const std::string& program);

} // namespace tovrin
