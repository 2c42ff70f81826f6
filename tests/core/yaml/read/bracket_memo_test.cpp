// The bracket memo answers as the flow-collection scan from the bracket
// would: a bracket left open to the limit gets a limit past its next line,
// any other the limit given, on texts longer than the lines it follows
// directly.
#include "core/yaml/read/bracket_memo.h"
#include "core/yaml/read/lex.h"

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_read_bracket_memo_test {
namespace {

// "k: [" over `filler` item lines, then the given last lines.
std::string long_flow_sequence(std::size_t filler, const std::string& last) {
    std::string text = "k: [\n";
    for (std::size_t i = 0; i < filler; ++i) {
        text += "  x,\n";
    }
    return text + last;
}

TEST(YamlBracketMemo, AnswersAsTheScanFromTheBracket) {
    const struct {
        const char* last;
        bool closes;
    } cases[] = {
        {"  y]\n", true},
        {"  y\n", false},
        // A quote where a node may begin opens a quoted scalar...
        {"  'y]\n", false},
        {"  'y]'\n  ]\n", true},
        // ...and is text of a plain scalar over lines: the bracket closes.
        {"  y\n  'z, w]\n", true},
        {"  y z # c\n\n  'z, w]\n", true},
        {"  y:\n  'z]\n", false},
        {"  !t\n  'z]\n", false},
        {"  \"y\"\n  'z]\n", false},
        {"  \"y\n  z\"\n  'w]\n", false},
        {"  \"y\n  z\" 'w]\n", true},
    };
    for (const std::size_t filler : {std::size_t{2}, std::size_t{20}}) {
        for (const auto& c : cases) {
            const Source source = source_from_text(long_flow_sequence(filler, c.last));
            const std::size_t lines = source.lines.size();
            const FlowExtentKind scanned = match_flow_brackets(source, 0, lines, 3, 0).kind;
            EXPECT_EQ(scanned == FlowExtentKind::Closed, c.closes) << filler << ": " << c.last;
            YamlBracketMemo memo;
            EXPECT_EQ(flow_bracket_scan_limit(source, memo, 0, lines, 3), c.closes ? lines : 2U)
                << filler << ": " << c.last;
        }
    }
}

} // namespace
} // namespace core_yaml_read_bracket_memo_test
} // namespace tovrin
