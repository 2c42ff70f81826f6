#include "core/wrap/plan.h"

#include "core/markdown.h"

namespace tovrin {

// Defined here, where the nested Markdown result is a complete type.
WrapPiece::WrapPiece() = default;
WrapPiece::~WrapPiece() = default;
WrapPiece::WrapPiece(WrapPiece&&) noexcept = default;
WrapPiece& WrapPiece::operator=(WrapPiece&&) noexcept = default;

} // namespace tovrin
