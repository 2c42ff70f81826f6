/*
 * Takes one file's text through the checks that can refuse it, settles the options it is formatted
 * with, and returns the output with a flag for whether it differs from the source. Refusals come
 * back as diagnostics carrying the file's path. The text is moved into a Source only after the
 * last check has passed.
 */
#include "core/parser.h"

#include "core/options.h"
#include "core/source.h"
#include "core/utf8.h"

namespace tovrin {
namespace {

// Refuses a single kind, so a kind added to the enum later is accepted here unless it is excluded
// too.
bool is_formatted_kind(DocumentKind kind) {
    return kind != DocumentKind::Unsupported;
}

// Lays the document out by its kind. The YAML, Markdown and host-language
// formatters plug in here; until they exist every kind is written as read.
std::string emit_formatted_text(const Source& source, DocumentKind /*kind*/,
                                const FormatOptions& /*options*/) {
    return source.text;
}

Diagnostic error_for(const std::filesystem::path& path, std::string_view message) {
    return diagnostic_with_path(diagnostic_from_message(message), path);
}

} // namespace

bool format_options_equal(const FormatOptions& a, const FormatOptions& b) {
    return wrap_modes_equal(a.wrap, b.wrap) && a.horizontal_rule == b.horizontal_rule &&
           a.newline == b.newline && a.line_width == b.line_width &&
           a.prose_width == b.prose_width && a.indent_width == b.indent_width &&
           a.git_filter_tables == b.git_filter_tables && a.compact == b.compact &&
           a.table_widths == b.table_widths && a.canonical == b.canonical &&
           a.format_footnotes == b.format_footnotes &&
           a.preserve_footnotes == b.preserve_footnotes &&
           a.read_front_matter_options == b.read_front_matter_options &&
           a.skip_embedded_formatters == b.skip_embedded_formatters;
}

FormatOptions merge_format_settings(const FormatOptions& options, const Config& config,
                                    const RunOptions& run_options) {
    // Works on a copy, and later assignments win. With a wrap of 72 in options, 100 in the file
    // and 60 as the override, the result is 60; without the override it is 100, and with neither
    // it stays 72.
    FormatOptions merged = options;
    const FormatSettings& format = config.format;
    // A configuration file can switch compact layouts on, never off.
    if (format.compact == true) {
        merged.compact = true;
    }
    if (format.wrap) {
        merged.wrap = *format.wrap;
    }
    if (format.markdown_horizontal_rule) {
        merged.horizontal_rule = *format.markdown_horizontal_rule;
    }
    // Only a wrap mode typed on the command line beats the file's.
    if (run_options.wrap_override) {
        merged.wrap = *run_options.wrap_override;
    }
    // Same precedence as for wrap, written as a choice: the file's widths are looked at only when
    // there is no override.
    if (run_options.table_widths_override) {
        merged.table_widths = *run_options.table_widths_override;
    } else if (format.table_widths) {
        merged.table_widths = *format.table_widths;
    }
    return merged;
}

std::optional<std::string> source_size_error(std::size_t length) {
    // The limit itself is still accepted; the first length refused is one byte more.
    if (length <= kMaxSourceBytes) {
        return std::nullopt;
    }
    return "source input exceeds supported maximum of " + std::to_string(kMaxSourceBytes) +
           " bytes";
}

Expected<FormattedDocument, Diagnostic>
format_document(const std::filesystem::path& path, std::string text, DocumentKind kind,
                const FormatOptions& options, const Config& config, const RunOptions& run_options) {
    // The order of the checks decides which message is given: UTF-16 text of an unsupported kind
    // is reported for its encoding.
    if (has_utf16_byte_order_mark(text)) {
        return unexpected(error_for(path, "unsupported encoding: UTF-16 BOM"));
    }
    if (!is_formatted_kind(kind)) {
        return unexpected(error_for(path, "unsupported file type"));
    }
    const FormatOptions merged = merge_format_settings(options, config, run_options);
    // The size has to be read before the move below, after which the contents of text are
    // unspecified.
    if (const auto too_long = source_size_error(text.size())) {
        return unexpected(error_for(path, *too_long));
    }
    const Source source = source_from_text(std::move(text));

    FormattedDocument result;
    result.output = emit_formatted_text(source, kind, merged);
    // Compared with the text the Source holds, since the caller's string has been moved from by
    // now.
    result.changed = result.output != source.text;
    return result;
}

} // namespace tovrin
