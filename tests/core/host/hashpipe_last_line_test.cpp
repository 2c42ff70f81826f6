// A "#|" run whose last line is a bare marker without a line break, at the
// end of a Python or R file: formatting the run's YAML keeps that line.
#include "core/options.h"
#include "core/pipeline.h"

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
    for (const Case& c : cases) {
        const std::string once = formatted(c);
        EXPECT_EQ(once, c.output) << c.input;
        EXPECT_EQ(formatted(Case{c.path, c.kind, once, once}), once) << "again: " << c.input;
    }
}

} // namespace
} // namespace core_host_hashpipe_last_line_test
} // namespace tovrin
