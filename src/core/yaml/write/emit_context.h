// What every writer of a planned YAML region receives: the effective
// formatting options of the collection or node being written, the source the
// spans point into, the Document (its directive states), the region's model
// and the registry of outside formatters. The model is mutable only because
// measuring a width fills the nodes' width caches, the Document because its
// nested Markdown documents are written through the document assembly.
#pragma once

#include "core/document/blocks.h"
#include "core/document/document.h"
#include "core/document/yaml_model.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/plan/widths.h"

#include <cstdint>

namespace tovrin {

struct FormatterRegistry;

struct YamlEmitContext {
    FormatOptions options; // effective options: compact resolved per node
    const Source* source = nullptr;
    Document* document = nullptr; // mutable: nested documents are written from it
    YamlModel* model = nullptr;
    const FormatterRegistry* registry = nullptr; // may be null
    // The output assembly, handed in from above: it writes the Markdown held
    // in scalars.
    ChildDocumentWriter write_document = nullptr;
};

// The context's output assembly; a context without one is an internal error.
ChildDocumentWriter yaml_document_writer(const YamlEmitContext& context);

// The node record at a one-based index; an index outside the node list is an
// internal error.
YamlNode& emit_node_at(const YamlEmitContext& context, std::uint32_t index);

// The directive state a node is governed by; an index outside the Document's
// table is an internal error.
const DirectiveState& emit_node_state(const YamlEmitContext& context, std::uint32_t index);

// The context for writing a node that is not verbatim: the options' compact
// flag replaced by the node's own directive state's compact setting when that
// state sets one, so that the setting reaches the node's descendants.
YamlEmitContext node_emit_context(const YamlEmitContext& context, std::uint32_t index);

// The width functions' context while writing: no planning context, so an
// undecided node counts as protected.
YamlMeasureContext measure_context_of(const YamlEmitContext& context);

} // namespace tovrin
