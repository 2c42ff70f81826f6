// The two host languages whose files carry Markdown and YAML in comments and
// strings.
#pragma once

#include <cstdint>

namespace tovrin {

// The byte is the document kind minus 2.
enum class HostLanguage : std::uint8_t {
    Python = 0,
    R = 1,
};

} // namespace tovrin
