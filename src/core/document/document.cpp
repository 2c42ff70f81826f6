#include "core/document/document.h"

namespace tovrin {

Document new_document(DocumentKind kind, std::uint64_t start, std::uint64_t end) {
    Document document;
    document.states.push_back(initial_directive_state());
    document.start = start;
    document.end = end;
    document.kind = kind;
    return document;
}

} // namespace tovrin
