/*
 * Both walks visit a document before its children; the search stops at the first YAML document,
 * the collector covers the whole tree.
 */
#include "core/document/document_walk.h"

namespace tovrin {

void collect_yaml_documents(const Document& document, const Source& source,
                            std::vector<YamlDocumentRef>& list) {
    const Source& own = document.source ? *document.source : source;
    if (document.kind == DocumentKind::Yaml) {
        // The list keeps plain pointers, so the tree and the source must outlive it unmoved.
        list.push_back(YamlDocumentRef{&own, &document});
    }
    for (const Document& child : document.children) {
        collect_yaml_documents(child, own, list);
    }
}

bool contains_yaml_document(const Document& document) {
    if (document.kind == DocumentKind::Yaml) {
        return true;
    }
    for (const Document& child : document.children) {
        if (contains_yaml_document(child)) {
            return true;
        }
    }
    return false;
}

} // namespace tovrin
