// Messages may span several lines; they are printed exactly as built.

#include "git_filter/command_outcome.h"

#include "core/utf8.h"
#include "platform/console.h"

namespace tovrin {

std::uint8_t print_command_outcome(const CommandOutcome& outcome) {
    if (outcome) {
        print_or_die(StdStream::Out, *outcome + "\n");
        return 0;
    }
    print_or_die(StdStream::Err, "error: " + outcome.error() + "\n");
    return 1;
}

std::string displayed_path(const std::filesystem::path& path) {
    return lossy_utf8(path.native());
}

} // namespace tovrin
