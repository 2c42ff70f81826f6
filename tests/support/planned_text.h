// Test helper for planners: a plan executed for a wrap mode and rendered, or
// nothing when the block is written as it was read.
#pragma once

#include "core/markdown/embedded_markdown.h"
#include "core/wrap/executor.h"
#include "support/wrap_result_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovrin::testing {

inline std::optional<std::string> planned_text(WrapPlan& plan, std::string_view text,
                                               WrapMode mode) {
    FormatOptions options;
    options.wrap = mode;
    const std::optional<WrapResult> result =
        wrap_markdown_paragraph(plan, text, options, {}, 0, &format_embedded_markdown);
    if (!result) {
        return std::nullopt;
    }
    return wrap_result_text(*result, text);
}

} // namespace tovrin::testing
