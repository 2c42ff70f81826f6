// YAML regions inside a Markdown document (front matter, YAML code blocks):
// formatted by the YAML formatter with the switches the parse's host byte
// chooses, and the Config a child document is parsed with.
#pragma once

#include "core/diagnostic.h"
#include "core/document/document.h"
#include "core/expected.h"
#include "core/markdown/block_parser.h"
#include "core/options.h"
#include "core/source.h"
#include "core/yaml/plan_context.h"

#include <cstdint>
#include <vector>

namespace tovrin {

// The YAML switches of a Markdown parse by its host byte: 0 plans with
// statistics and no pre-scan; 1 pre-scans and plans; 2 does neither; 3
// pre-scans without planning. Any other byte is an internal error.
YamlFormatMode yaml_mode_for_host_byte(MarkdownHostByte host_byte);

// The Markdown formatter as the YAML formatter takes it, for the Markdown
// held in YAML scalars; the modes above carry it already.
const YamlMarkdownFormatter* markdown_for_yaml();

// format_yaml_region over source.text[start, end) with the host byte's mode.
Expected<Document, Diagnostic> format_yaml_child(const Source& source, std::uint64_t start,
                                                 std::uint64_t end, FormatOptions& options,
                                                 const Config& config, MarkdownHostByte host_byte);

// Whether YAML readers refuse the text of a YAML child, or read it otherwise
// than the formatter did: two top-level nodes with no "---" or "..." line
// between them (records of one flow mapping a line included), or any text
// the YAML formatter finds invalid (an indented "---" or "...", a plain
// scalar holding a mapping indicator).
// Formatted, such a text could come to read as YAML of another shape (an
// indented "..." standing for left-out lines becomes part of a value), so
// it is written as read.
bool yaml_readers_refuse(const Source& source, const Document& child);

// A copy of the Config whose document template pairs are a copy of `pairs`;
// every other setting is copied unchanged.
Config child_format_options(const Config& config, const std::vector<DelimiterPair>& pairs);

} // namespace tovrin
