// The program's main routine: the two pre-scans, parsing, printing of help and
// usage errors, and dispatch to the command runners.
#pragma once

#include <string>
#include <vector>

namespace tovrin::cli {

// Runs the program on the argument list (the program path first) and returns
// the process exit status.
int cli_main(const std::vector<std::string>& arguments);

} // namespace tovrin::cli
