// A run of marked lines at the end of a Python or R file without a final
// line break: a last "#|" line that is a bare marker is kept, and a block
// whose writer ends its last line (a list item, a quote, a YAML sequence)
// still gives the file no final line break.
#include "core/options.h"
#include "core/pipeline.h"

#include <span>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_host_hashpipe_last_line_test {
namespace {

struct Case {
    const char* path;
    DocumentKind kind;
    std::string input;
    std::string output;
};

std::string formatted(const Case& c) {
    auto result =
        format_document(c.path, c.input, c.kind, FormatOptions{}, default_config(), RunOptions{});
    if (!result) {
        return "error: " + result.error().message;
    }
    return result->output;
}

// Each case formats to its output, and that output formats to itself.
void expect_formatted_stably(std::span<const Case> cases) {
    for (const Case& c : cases) {
        const std::string once = formatted(c);
        EXPECT_EQ(once, c.output) << c.input;
        EXPECT_EQ(formatted(Case{c.path, c.kind, once, once}), once) << "again: " << c.input;
    }
}

TEST(HashpipeLastLine, BareMarkerWithoutLineBreakIsKept) {
    const Case cases[] = {
        {"t.py", DocumentKind::Python, "#|", "#|"},
        {"t.py", DocumentKind::Python, "#| ", "#| "},
        {"t.R", DocumentKind::R, "x <- 1\n#|", "x <- 1\n#|"},
        {"t.py", DocumentKind::Python, "#| a:   1\n#|", "#| a: 1\n#|"},
        {"t.py", DocumentKind::Python, "x = 1\n  #| a:   1\n  #|", "x = 1\n  #| a: 1\n  #|"},
        // With a final line break, or a last line holding YAML, nothing is added.
        {"t.py", DocumentKind::Python, "#| a:   1\n#|\n", "#| a: 1\n#|\n"},
        {"t.py", DocumentKind::Python, "#| a:   1", "#| a: 1"},
        {"t.R", DocumentKind::R, "#| a:   1\r\n#|", "#| a: 1\r\n#|"},
    };
    expect_formatted_stably(cases);
}

TEST(HashpipeLastLine, MarkedBlockEndingTheFileGetsNoLineBreak) {
    const Case cases[] = {
        {"t.py", DocumentKind::Python, "# fmt: markdown\n#' *   a", "# fmt: markdown\n#' - a"},
        {"t.py", DocumentKind::Python, "# fmt: markdown\n#' >  a", "# fmt: markdown\n#' > a"},
        // The quote's text is formatted as a document of its own.
        {"t.py", DocumentKind::Python, "# fmt: markdown\n#' > ~ in",
         "# fmt: markdown\n#' > \\~ in"},
        {"t.R", DocumentKind::R, "# fmt: markdown\r\n# a\r\n# : b",
         "# fmt: markdown\r\n# a\r\n# : b"},
        {"t.R", DocumentKind::R, "#| a:   1\n#| b: [1,\n#|  2]",
         "#| a: 1\n#| b:\n#|   - 1\n#|   - 2"},
        // A line break that ends the file stays.
        {"t.py", DocumentKind::Python, "# fmt: markdown\n#' >  a\n", "# fmt: markdown\n#' > a\n"},
    };
    expect_formatted_stably(cases);
}

} // namespace
} // namespace core_host_hashpipe_last_line_test
} // namespace tovrin
