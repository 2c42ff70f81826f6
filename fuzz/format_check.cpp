/*
 * Holds the shared steps of a harness run: cut the raw bytes into a selector byte and a text, turn
 * the selector into options, and format the text up to three times to compare the results. The
 * first run verifies, the second repeats it without verification, and the third takes the first
 * run's output as its input. A broken expectation goes to fail, which does not return, so the code
 * after each failed check can rely on a held value.
 */
#include "format_check.h"

#include "core/pipeline.h"
#include "core/utf8.h"

#include <cstdio>
#include <cstdlib>

namespace tovrin_fuzz {

std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 would be negative and pass the < 0x20 test, so
        // UTF-8 text would come out as escapes.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> text_after_selector(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kMaxInput = 4096;
    // The limit counts the selector, so the text has at most 4095 bytes; refusing size 0 keeps
    // size - 1 from wrapping.
    if (size < 1 || size > kMaxInput) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!tovrin::is_valid_utf8(text)) {
        return std::nullopt;
    }
    return text;
}

tovrin::FormatOptions options_from_selector(std::uint8_t selector) {
    using tovrin::WrapKind;
    constexpr tovrin::WrapMode kModes[] = {
        {WrapKind::Column, 72},   {WrapKind::None, 0},
        {WrapKind::Paragraph, 0}, {WrapKind::Sentence, 0},
        {WrapKind::Column, 40},   {WrapKind::Column, 20},
        {WrapKind::Column, 1},    {WrapKind::SentenceColumn, 30},
    };
    tovrin::FormatOptions options;
    // Selector 0x25 gives index 5, Column 20, and sets canonical; bits 0x08 and 0x10 are ignored
    // here, and the host format harness picks its form from them.
    options.wrap = kModes[selector & 7];
    options.canonical = (selector & 0x20) != 0;
    options.skip_embedded_formatters = true;
    return options;
}

void fail(const char* what, const std::string& input, const std::string& output,
          const std::string& detail) {
    // %s stops at a NUL byte, which printable has already turned into \x00.
    std::fprintf(stderr, "\n=== %s\n--- input\n%s\n--- output\n%s\n--- detail\n%s\n", what,
                 printable(input).c_str(), printable(output).c_str(), printable(detail).c_str());
    std::abort();
}

namespace {

tovrin::Expected<tovrin::FormattedDocument, tovrin::Diagnostic>
format_text(const char* path, const std::string& text, const tovrin::FormatOptions& options,
            bool verify) {
    tovrin::RunOptions run;
    run.verify = verify;
    return tovrin::format_document(path, text, tovrin::document_kind_for_path(path), options,
                                   tovrin::default_config(), run);
}

} // namespace

void check_formats_stably(const char* path, const std::string& input,
                          const tovrin::FormatOptions& options) {
    const auto verified = format_text(path, input, options, true);
    if (!verified) {
        return;
    }
    const std::string& output = verified->output;
    const auto unverified = format_text(path, input, options, false);
    if (!unverified) {
        fail("the input is refused without --verify only", input, output,
             unverified.error().message);
    }
    if (unverified->output != output) {
        fail("--verify changed the output", input, output, unverified->output);
    }
    const auto again = format_text(path, output, options, true);
    if (!again) {
        fail("the output is refused when formatted again", input, output, again.error().message);
    }
    if (again->changed) {
        fail("formatting is not stable", input, output, again->output);
    }
}

} // namespace tovrin_fuzz
