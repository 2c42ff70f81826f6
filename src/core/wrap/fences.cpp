// Closing lines of fenced divs and fenced code blocks. Both scans are one
// forward pass over the lines after the opener, so a region holding many
// fences costs no more than reading it once per enclosing level.
#include "core/wrap/fences.h"

#include "core/internal_error.h"
#include "core/lines.h"
#include "core/unicode.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tovrin {

namespace {

// The run of a line that could close a code fence: at most three spaces, a
// run of "`" or "~", then only spaces and TABs (any other white space is
// text). Zero when the line is no closer.
struct CloserRun {
    char fence_char = '`';
    std::size_t run = 0;
};

CloserRun closer_run(std::string_view line) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos || at > 3 || (line[at] != '`' && line[at] != '~')) {
        return {};
    }
    const char fence_char = line[at];
    const std::size_t run_end = line.find_first_not_of(fence_char, at);
    const std::size_t run = (run_end == std::string_view::npos ? line.size() : run_end) - at;
    if (!is_blank_line(line.substr(at + run))) {
        return {};
    }
    return {fence_char, run};
}

} // namespace

std::optional<std::size_t> fenced_div_closing_line(const Source& source, std::size_t a,
                                                   std::size_t limit, std::size_t colon_count,
                                                   bool at_margin) {
    if (a >= limit || limit > source.lines.size()) {
        internal_error("fenced div opener outside its region");
    }
    // The longest closer run of each fence character at or after a line,
    // built on the first code fence met: an opener whose run no later line
    // reaches is unclosed and read as an ordinary line in O(1), so the pass
    // stays linear however many unclosed fences the div holds.
    std::vector<std::size_t> longest_backtick;
    std::vector<std::size_t> longest_tilde;
    auto build_longest = [&] {
        longest_backtick.assign(limit - a + 1, 0);
        longest_tilde.assign(limit - a + 1, 0);
        for (std::size_t i = limit; i-- > a + 1;) {
            const CloserRun closer = closer_run(line_content_text(source, i));
            const std::size_t k = i - a;
            longest_backtick[k] = longest_backtick[k + 1];
            longest_tilde[k] = longest_tilde[k + 1];
            std::size_t& longest =
                closer.fence_char == '`' ? longest_backtick[k] : longest_tilde[k];
            longest = std::max(longest, closer.run);
        }
    };
    // Openers with at least as many colons nest; shorter fences on either
    // side are ordinary lines of the div's content. A closed code fence is
    // skipped whole: a ":::" line inside it is code.
    std::size_t depth = 1;
    for (std::size_t i = a + 1; i < limit; ++i) {
        const std::string_view line = line_content_text(source, i);
        if (const std::optional<FenceOpener> opener = fence_opener(line)) {
            if (longest_backtick.empty()) {
                build_longest();
            }
            const std::size_t reach =
                opener->fence_char == '`' ? longest_backtick[i + 1 - a] : longest_tilde[i + 1 - a];
            if (reach >= opener->run_length) {
                if (const std::optional<std::size_t> closing =
                        code_fence_closing_line(source, i, limit, *opener)) {
                    i = *closing;
                    continue;
                }
            }
        }
        if (at_margin && !line.starts_with(':')) {
            continue;
        }
        const FencedDivFence fence = fenced_div_fence(line);
        if (fence.is_opener && fence.colon_count >= colon_count) {
            ++depth;
            continue;
        }
        const std::string_view trimmed = trim_unicode_white_space(line);
        if (trimmed.size() >= colon_count &&
            trimmed.find_first_not_of(':') == std::string_view::npos) {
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
        const CloserRun closer = closer_run(line_content_text(source, i));
        if (closer.run >= opener.run_length && closer.fence_char == opener.fence_char) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace tovrin
