// Fuzzes the Markdown format path (plain Markdown, R Markdown and Quarto)
// with --verify on. The first byte chooses the options: the wrap mode, the
// file's extension (.md, .Rmd, .qmd), canonical layout, preserved table
// widths and preserved footnotes; the rest, when it is valid UTF-8 (the only
// text the pipeline formats), is the file. Each input must never end in an
// internal error, a crash or undefined behaviour; an input the pipeline
// formats with --verify on must give the output it gives without, and that
// output must format to itself.
#include "format_check.h"

#include <cstddef>
#include <cstdint>

namespace {

tovrin::FormatOptions options_from(std::uint8_t selector) {
    tovrin::FormatOptions options = tovrin_fuzz::options_from_selector(selector);
    options.table_widths =
        (selector & 0x40) != 0 ? tovrin::TableWidths::Preserve : tovrin::TableWidths::Fit;
    options.preserve_footnotes = (selector & 0x80) != 0;
    options.format_footnotes = !options.preserve_footnotes;
    return options;
}

const char* path_from(std::uint8_t selector) {
    constexpr const char* kPaths[] = {"fuzz.md", "fuzz.Rmd", "fuzz.qmd", "fuzz.md"};
    return kPaths[(selector >> 3) & 3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tovrin_fuzz::text_after_selector(data, size);
    if (input) {
        tovrin_fuzz::check_formats_stably(path_from(data[0]), *input, options_from(data[0]));
    }
    return 0;
}
