// Fuzzes the Python and R format paths (Markdown in docstrings, strings and
// comment blocks under "fmt: markdown") with --verify on. The first byte
// chooses the options: the wrap mode, the form (a .py file, a .R file, or
// the text as a Python chunk of a .qmd file or an R chunk of a .Rmd file)
// and canonical layout; the rest, when it is valid UTF-8 (the only text the
// pipeline formats), is the code. Each input must never end in an internal
// error, a crash or undefined behaviour; an input the pipeline formats with
// --verify on must give the output it gives without, and that output must
// format to itself.
#include "format_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

struct Form {
    const char* path;
    const char* chunk_header; // the code as a chunk of a Markdown file, or null
};

Form form_from(std::uint8_t selector) {
    constexpr Form kForms[] = {
        {"fuzz.py", nullptr},
        {"fuzz.R", nullptr},
        {"fuzz.qmd", "```{python}\n"},
        {"fuzz.Rmd", "```{r}\n"},
    };
    return kForms[(selector >> 3) & 3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto code = tovrin_fuzz::text_after_selector(data, size);
    if (!code) {
        return 0;
    }
    const Form form = form_from(data[0]);
    std::string text = std::move(*code);
    if (form.chunk_header != nullptr) {
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        text = form.chunk_header + text + "```\n";
    }
    tovrin_fuzz::check_formats_stably(form.path, text, tovrin_fuzz::options_from_selector(data[0]));
    return 0;
}
