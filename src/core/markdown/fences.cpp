// Closing lines of fenced divs and fenced code blocks. Both scans are one
// forward pass over the lines after the opener, so a region holding many
// fences costs no more than reading it once per enclosing level.
#include "core/markdown/fences.h"

#include "core/internal_error.h"
#include "core/unicode.h"

#include <string_view>

namespace tovrin {

std::optional<std::size_t> fenced_div_closing_line(const Source& source, std::size_t a,
                                                   std::size_t limit, std::size_t colon_count) {
    if (a >= limit || limit > source.lines.size()) {
        internal_error("fenced div opener outside its region");
    }
    // Openers with at least as many colons nest; shorter fences on either
    // side are ordinary lines of the div's content.
    std::size_t depth = 1;
    for (std::size_t i = a + 1; i < limit; ++i) {
        const std::string_view line = line_content_text(source, i);
        const FencedDivFence fence = fenced_div_fence(line);
        if (fence.is_opener && fence.colon_count >= colon_count) {
            ++depth;
            continue;
        }
        const std::string_view trimmed = trim_unicode_white_space(line);
        if (trimmed.size() >= colon_count && trimmed.find_first_not_of(':') == std::string_view::npos) {
            --depth;
            if (depth == 0) {
                return i;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> code_fence_closing_line(const Source& source, std::size_t a,
                                                   std::size_t limit, const FenceOpener& opener) {
    if (a >= limit || limit > source.lines.size()) {
        internal_error("code fence opener outside its region");
    }
    for (std::size_t i = a + 1; i < limit; ++i) {
        const std::string_view line = line_content_text(source, i);
        std::size_t at = line.find_first_not_of(' ');
        if (at == std::string_view::npos || at > 3 || line[at] != opener.fence_char) {
            continue;
        }
        const std::size_t run_end = line.find_first_not_of(opener.fence_char, at);
        const std::size_t run = (run_end == std::string_view::npos ? line.size() : run_end) - at;
        if (run < opener.run_length) {
            continue;
        }
        if (trim_unicode_white_space(line.substr(at + run)).empty()) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace tovrin
