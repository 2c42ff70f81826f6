// Test helper for wrap results: the text the renderer writes for a result,
// without its protected output ranges.
#pragma once

#include "core/document/blocks.h"
#include "core/document/wrap_plan.h"
#include "core/emit.h"
#include "core/emit_document.h"
#include "core/wrap/render.h"

#include <string>
#include <string_view>

namespace tovrin::testing {

inline std::string wrap_result_text(const WrapResult& result, std::string_view text) {
    RenderedText out;
    emit_wrap_plan(result, text, out, NestedEmission{nullptr, 1, &emit_document});
    return std::move(out.text);
}

} // namespace tovrin::testing
