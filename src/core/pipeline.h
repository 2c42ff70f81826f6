// The document pipeline: formats one text of any kind, start to end. The
// one entry every command ends in, with the result it gives.
#pragma once

#include "core/diagnostic.h"
#include "core/document_kind.h"
#include "core/expected.h"
#include "core/options.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// The successful result of formatting one text.
struct FormattedDocument {
    std::string output;
    // Notes of the outside formatters in the order reported, then the trace
    // note when there is one.
    std::vector<Diagnostic> notes;
    bool changed = false; // the output differs from the input byte for byte
    // A YAML text the formatter could not take as a whole (an unsupported
    // construct, a tab-indented line, a model it refuses) and copied as read.
    bool kept_as_read = false;
};

// The runner's options with the configuration's `format` table and then the
// command line's overrides laid over them.
FormatOptions merge_format_settings(const FormatOptions& options, const Config& config,
                                    const RunOptions& run_options);

// Formats one text named by path: the one operation every command ends in.
// Returns the output with its notes and whether it differs from the input, or
// one error carrying the path.
Expected<FormattedDocument, Diagnostic>
format_document(const std::filesystem::path& path, std::string text, DocumentKind kind,
                const FormatOptions& options, const Config& config, const RunOptions& run_options);

} // namespace tovrin
