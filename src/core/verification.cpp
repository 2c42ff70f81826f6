#include "core/verification.h"

#include "core/ascii.h"
#include "core/document/document_walk.h"
#include "core/host/host_parser.h"
#include "core/internal_error.h"
#include "core/markdown/block_parser.h"
#include "core/markdown/yaml_child.h"
#include "core/options.h"
#include "core/source.h"
#include "core/utf8.h"
#include "core/yaml/compare/equivalence.h"
#include "core/yaml/region.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

// The Markdown host byte of the verification re-parse: YAML children are
// pre-scanned and parsed, not planned.
constexpr MarkdownHostByte kVerificationReparse = 3;

// The first line of a Markdown output after a byte-order mark, up to the
// first CR or LF, is "---" once trailing spaces and tabs are dropped.
bool opens_with_front_matter_fence(std::string_view output) {
    if (output.starts_with("\xEF\xBB\xBF")) {
        output.remove_prefix(3);
    }
    return trim_spaces_and_tabs_end(output.substr(0, output.find_first_of("\r\n"))) == "---";
}

// Control characters that YAML does not allow in a stream. TAB, LF, CR and
// NEL are allowed.
bool is_forbidden_yaml_char(char32_t c) {
    return c < 0x09 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) ||
           (c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

// The characters YAML does not allow that a text holds, with their counts;
// nothing for text that is not UTF-8.
std::optional<std::map<char32_t, std::uint64_t>> forbidden_yaml_chars(std::string_view text) {
    if (!is_valid_utf8(text)) {
        return std::nullopt;
    }
    std::map<char32_t, std::uint64_t> found;
    for (std::size_t i = 0; i < text.size();) {
        const DecodedChar decoded = decode_utf8_char(text, i);
        if (is_forbidden_yaml_char(decoded.code_point)) {
            ++found[decoded.code_point];
        }
        i += decoded.length;
    }
    return found;
}

// Whether the output holds a forbidden character more often than the input
// did: only those are the formatter's doing. One that stood in the input
// (a NUL in a comment, say) is copied as read and is no fault of the output.
bool adds_forbidden_chars(const std::map<char32_t, std::uint64_t>& input,
                          const std::optional<std::map<char32_t, std::uint64_t>>& output) {
    if (!output) {
        return true;
    }
    for (const auto& [code_point, count] : *output) {
        const auto in = input.find(code_point);
        if (in == input.end() || in->second < count) {
            return true;
        }
    }
    return false;
}

Expected<Document, Diagnostic> reparse_output(const Source& output, DocumentKind kind,
                                              const FormatOptions& options, const Config& config,
                                              std::uint64_t input_node_count,
                                              bool input_was_parsed) {
    FormatOptions working = options;
    switch (kind) {
    case DocumentKind::Yaml: {
        // Parsed only: no plan is needed to compare values, and the node list
        // is sized at once for an output about as large as the input.
        YamlFormatMode mode{input_node_count, false, true, false};
        mode.markdown = markdown_for_yaml();
        Expected<Document, Diagnostic> reparsed =
            format_yaml_region(output, 0, output.text.size(), working, config, mode);
        // The pre-scan keeps texts outside the formatter's subset from being
        // formatted, and its line tests are cruder than the parser: a line
        // of the formatter's own output can trip one (a continuation line of
        // a plain scalar holding only "!!str", say). The input was parsed, so
        // its output is parsed too, for the comparison to judge.
        if (reparsed && reparsed->skip && input_was_parsed) {
            mode.prescan = false;
            working = options;
            reparsed = format_yaml_region(output, 0, output.text.size(), working, config, mode);
        }
        return reparsed;
    }
    case DocumentKind::Markdown:
        return parse_markdown_blocks(output, 0, output.text.size(), working, config,
                                     kVerificationReparse);
    case DocumentKind::Python:
    case DocumentKind::R: {
        const HostLanguage host =
            kind == DocumentKind::Python ? HostLanguage::Python : HostLanguage::R;
        return parse_host_document(output, output.text.size(), host, working, config,
                                   kHostVerifyPass);
    }
    default:
        internal_error("no verification re-parse for this document kind");
    }
}

// The n-th input document against the n-th output document.
Expected<bool, Diagnostic> documents_equal(const YamlSnapshot& snapshot,
                                           const YamlSnapshotDocument& input,
                                           std::string_view input_text,
                                           const YamlDocumentRef& output) {
    const std::string_view text = snapshot_document_text(snapshot, input, input_text);
    const Document& out = *output.document;
    if (!input.has_model) {
        // Written as read: it must come back byte for byte.
        return (!out.yaml || out.yaml->written_as_read) &&
               range_text(text, input.start, input.end) ==
                   range_text(output.source->text, out.start, out.end);
    }
    if (!out.yaml || out.yaml->documents.size() != input.root_count) {
        return false;
    }
    for (std::uint32_t i = 0; i < input.root_count; ++i) {
        auto equal = compare_yaml_trees(text, snapshot, snapshot.roots[input.first_root + i], 0,
                                        *output.source, *out.yaml, out.yaml->documents[i].root, 0);
        if (!equal || !*equal) {
            return equal;
        }
    }
    return true;
}

} // namespace

bool verification_applies(const Document& input, DocumentKind kind, std::string_view output) {
    if (contains_yaml_document(input)) {
        return true;
    }
    return kind == DocumentKind::Markdown && opens_with_front_matter_fence(output);
}

Expected<std::uint64_t, Diagnostic>
verify_formatted_output(Document input, std::string_view input_text, std::string_view output,
                        DocumentKind kind, const FormatOptions& options, const Config& config) {
    const std::uint64_t input_node_count = input.yaml ? input.yaml->nodes.size() : 0;
    const bool input_was_parsed = input.yaml && !input.yaml->written_as_read;
    YamlSnapshot snapshot;
    build_yaml_snapshot(snapshot, std::move(input), 0);

    if (const auto too_long = source_size_error(output.size())) {
        return unexpected(diagnostic_from_message(*too_long));
    }
    const Source reparsed_source = source_from_text(std::string(output));
    Expected<Document, Diagnostic> reparsed =
        reparse_output(reparsed_source, kind, options, config, input_node_count, input_was_parsed);
    if (!reparsed) {
        return unexpected(std::move(reparsed.error()));
    }
    std::vector<YamlDocumentRef> outputs;
    collect_yaml_documents(*reparsed, reparsed_source, outputs);
    if (outputs.size() != snapshot.documents.size()) {
        return unexpected(diagnostic_from_message(kChangedValue));
    }
    const std::map<char32_t, std::uint64_t> input_chars =
        forbidden_yaml_chars(input_text).value_or(std::map<char32_t, std::uint64_t>{});
    std::string output_yaml;
    for (const YamlDocumentRef& ref : outputs) {
        output_yaml += range_text(ref.source->text, ref.document->start, ref.document->end);
    }
    if (adds_forbidden_chars(input_chars, forbidden_yaml_chars(output_yaml))) {
        return unexpected(diagnostic_from_message(kInvalidOutput));
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto equal = documents_equal(snapshot, snapshot.documents[i], input_text, outputs[i]);
        if (!equal) {
            return unexpected(std::move(equal.error()));
        }
        if (!*equal) {
            return unexpected(diagnostic_from_message(kChangedValue));
        }
    }
    return reparsed->yaml_trace.parse_passes;
}

} // namespace tovrin
