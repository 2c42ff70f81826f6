// Reads a JSON5 text into a Json5Document: pre-scan of line separators,
// tokenizing, the token pass (nesting limit, signs, keyword keys), parsing,
// and conversion of the syntax tree with string and identifier decoding and
// number normalisation. Every error is one Diagnostic without path, its
// position mapped back to the text the user gave.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"
#include "json_to_yaml/json5_document.h"

#include <string_view>

namespace tovrin {

struct Json5ReadResult {
    Json5Document document;
    bool has_comments = false; // any comment token anywhere in the input
};

Expected<Json5ReadResult, Diagnostic> parse_json5_document(std::string_view text);

} // namespace tovrin
