// The outcome of a step of a git-filter command that yields no value: nothing
// when it succeeded, or the one message that ends the command. Messages are
// built where the failure happens and passed up unchanged.
#pragma once

#include <optional>
#include <string>

namespace tovrin {

using StepFailure = std::optional<std::string>;

} // namespace tovrin
