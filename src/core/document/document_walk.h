// Walks over a Document tree that find its YAML documents: the YAML file
// itself, and the YAML held anywhere below a document (front matter, YAML code
// blocks, chunk options of host files), each with the Source its byte range
// is to be read in.
#pragma once

#include "core/document/document.h"
#include "core/source.h"

#include <vector>

namespace tovrin {

// A YAML Document of a tree and the Source its byte range points into.
struct YamlDocumentRef {
    const Source* source = nullptr;
    const Document* document = nullptr;
};

// Appends every YAML Document under `document`, itself first, children in
// their order (pre-order). Each is paired with the nearest own Source of the
// document or an ancestor, else with `source`.
void collect_yaml_documents(const Document& document, const Source& source,
                            std::vector<YamlDocumentRef>& list);

// Whether the document or any document below it is a YAML document.
bool contains_yaml_document(const Document& document);

} // namespace tovrin
