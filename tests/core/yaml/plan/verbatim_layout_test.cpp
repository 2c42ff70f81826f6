// Text copied as read keeps its source columns, so a collection holding some
// must not move; a kept value below its key keeps its key; a sequence split by
// a fmt: directive between its items keeps its layout. Each case is written
// out and formatted a second time, which must change nothing.
#include "core/emit_document.h"
#include "core/yaml/plan/verbatim_layout.h"
#include "core/yaml/plan_fixture.h"
#include "core/yaml/region.h"
#include "core/yaml/write/emit_region.h"
#include "support/yaml_markdown_mode.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_plan_verbatim_layout_test {
namespace {

std::string format_text(const std::string& text, const FormatOptions& options) {
    const Source source = source_from_text(text);
    FormatOptions region_options = options;
    Expected<Document, Diagnostic> document =
        format_yaml_region(source, 0, source.text.size(), region_options, default_config(),
                           testing::with_markdown(kYamlModeStandard));
    if (!document) {
        return "error: " + document.error().message;
    }
    Expected<YamlEmitResult, Diagnostic> written =
        emit_yaml_document(source, *document, region_options, nullptr, &emit_document);
    return written ? written->text : "error: " + written.error().message;
}

struct LayoutCase {
    const char* name;
    const char* text;
    const char* output;
    std::uint64_t indent_width = 2;
    bool compact = false;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class KeptLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(KeptLayout, StaysValidAndStable) {
    const LayoutCase& c = GetParam();
    FormatOptions options;
    options.indent_width = c.indent_width;
    options.compact = c.compact;
    const std::string output = format_text(c.text, options);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(format_text(output, options), output) << "not stable";
}

const LayoutCase kLayoutCases[] = {
    // A kept entry in a mapping that would move: the mapping stays as read;
    // the rest of the file is still formatted.
    {"KeptEntryPinsMovedMapping", "a:\n    b:   1\n    c: {{ x }}\nd:   1\n",
     "a:\n    b:   1\n    c: {{ x }}\nd: 1\n"},
    // At its own column the mapping is formatted around the kept entry.
    {"KeptEntryAtItsColumn", "a:\n  b:   1\n  c: {{ x }}\n", "a:\n  b: 1\n  c: {{ x }}\n"},
    {"WiderIndentMovesMapping", "a:\n  b:   1\n  c: {{ x }}\n", "a:\n  b:   1\n  c: {{ x }}\n", 4},
    // A kept value below its key, with a tag on the key line: nothing lost.
    {"KeptValueBelowKey", "a:\n  b: !t\n      {{ x }}\n  c:   1\n",
     "a:\n  b: !t\n      {{ x }}\n  c: 1\n"},
    {"KeptValueBelowKeyInMovedMapping", "x:\n  a:\n      {{ x }}\n  b:   1\n",
     "x:\n  a:\n      {{ x }}\n  b:   1\n", 4},
    // A mapping begun on an item line with extra spaces after the "-".
    {"KeptEntryInItemMapping", "-   a:   1\n    b: {{ x }}\n-   c:   2\n",
     "-   a:   1\n    b: {{ x }}\n-   c:   2\n"},
    {"KeptValueBelowFirstItemKey", "- a:\n    {{ x }}\n  b:   1\n",
     "- a:\n    {{ x }}\n  b:   1\n"},
    {"ItemMappingFormattedWhenNothingIsKept", "-   a:   1\n    b: 2\n", "- a: 1\n  b: 2\n"},
    // A directive between the items of a nested sequence splits it; the part
    // before it keeps its column and stays in block form.
    {"SplitSequenceKeepsColumn", "a:\n    - x\n    # fmt: skip\n    - y\n",
     "a:\n    - x\n    # fmt: skip\n    - y\n"},
    {"SplitSequenceStaysBlock", "a:\n  - x\n  # fmt: skip\n  - y\n",
     "a:\n  - x\n  # fmt: skip\n  - y\n", 2, true},
    {"SplitRootSequenceStaysBlock", "- x\n# fmt: skip\n- y\n- z\n", "- x\n# fmt: skip\n- y\n- z\n",
     2, true},
    // A plain scalar below its key whose lines would read as a mapping
    // once moved after the key stays where it is.
    {"KeyLikePlainLinesKept", "output:\n  knitr:::html_vignette:\n    toc: yes\nb:   1\n",
     "output:\n  knitr:::html_vignette:\n    toc: yes\nb: 1\n"},
    {"UnsplitSequenceCompact", "a:\n  - x\n  - y\n", "a: [x, y]\n", 2, true},
};

INSTANTIATE_TEST_SUITE_P(Layouts, KeptLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace core_yaml_plan_verbatim_layout_test
} // namespace tovrin
