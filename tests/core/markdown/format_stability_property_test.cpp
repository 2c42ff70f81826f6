// Generated Markdown documents, formatted in every wrap mode: formatting the
// output again must change nothing.
#include "support/generated_markdown.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_format_stability_property_test {
namespace {

using namespace generated_markdown;

// Only the second pass is judged: an input that goes A to B to B passes however much the first
// pass changed it, while A to B to C is logged as unstable.
TEST(MarkdownFormatProperty, GeneratedDocumentsFormatTheSameTwice) {
    // Generated once, ahead of the mode loop, so that each mode formats the same documents.
    const std::vector<std::string> inputs =
        generated_documents(generated_seed(), generated_count());
    FailureLog failures;
    for (const Mode& mode : kModes) {
        for (const std::string& input : inputs) {
            const std::optional<std::string> once = formatted(input, mode.wrap);
            // Without a first output there is nothing to format again, and the dereference below
            // needs a value.
            if (!once) {
                failures.add(mode, input, "failed", "");
                continue;
            }
            const std::optional<std::string> twice = formatted(*once, mode.wrap);
            // The empty check comes first, so a second pass that fails is logged as unstable and
            // never dereferenced.
            if (!twice || *twice != *once) {
                failures.add(mode, input, "unstable",
                             "once:   " + escaped(*once) +
                                 "\n  twice:  " + escaped(twice.value_or("(failed)")));
            }
        }
    }
    EXPECT_EQ(failures.count, 0U);
}

TEST(MarkdownFormatProperty, GeneratedBlockDocumentsFormatTheSameTwice) {
    const std::vector<std::string> inputs =
        generated_block_documents(generated_seed(), generated_count());
    FailureLog failures;
    for (const Mode& mode : kModes) {
        for (const std::string& input : inputs) {
            // Each input runs once per path, and both passes get the same path, so a difference
            // between them cannot come from a changed file name.
            for (const std::string_view path : {"doc.md", "doc.Rmd"}) {
                const std::optional<std::string> once = formatted(input, mode.wrap, path);
                if (!once) {
                    failures.add(mode, input, "failed", path);
                    continue;
                }
                const std::optional<std::string> twice = formatted(*once, mode.wrap, path);
                if (!twice || *twice != *once) {
                    failures.add(mode, input, "unstable",
                                 "once:   " + escaped(*once) +
                                     "\n  twice:  " + escaped(twice.value_or("(failed)")));
                }
            }
        }
    }
    // Checked after the loops, so one bad document does not keep the remaining modes, inputs and
    // paths from running.
    EXPECT_EQ(failures.count, 0U);
}

} // namespace
} // namespace core_markdown_format_stability_property_test
} // namespace tovrin
