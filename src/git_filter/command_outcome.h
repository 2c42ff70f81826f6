// How a git-filter repository command ends: its text on standard output, or
// "error: " and its message on standard error, and the exit status.
#pragma once

#include "core/expected.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tovrin {

using OptionalPath = std::optional<std::filesystem::path>;

// The success text or the one message a command fails with.
using CommandOutcome = Expected<std::string, std::string>;

// Prints the text and a line break on standard output (status 0), or
// "error: ", the message and a line break on standard error (status 1).
// A failed write is an internal error.
std::uint8_t print_command_outcome(const CommandOutcome& outcome);

// A path as shown in messages: bytes that are not UTF-8 become U+FFFD.
std::string displayed_path(const std::filesystem::path& path);

} // namespace tovrin
