// Golden cases of Markdown, R Markdown and Quarto files formatted end to end
// through the document pipeline, read from the directory golden/ beside this
// file. Each subdirectory wrap-MODE holds the cases formatted with that wrap
// mode (as --wrap takes it); a case NAME is the input NAME.in.EXT and its
// exact output NAME.out.EXT, or no output file when the input is already
// formatted. The extension (md, Rmd, qmd) is the file's. Every case also
// checks stability: the output, formatted again, comes back unchanged.
#include "core/document_kind.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/wrap_mode.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_format_golden_test {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = TOVRIN_MARKDOWN_GOLDEN_DIR;

struct GoldenCase {
    std::string name; // "wrap-MODE/NAME.EXT", as the files are found
    std::string mode; // the wrap mode's text
    fs::path input;   // NAME.in.EXT
    fs::path output;  // NAME.out.EXT, which may be missing
};

void PrintTo(const GoldenCase& golden, std::ostream* out) {
    *out << golden.name;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every NAME.in.EXT below a wrap-MODE directory, in name order.
std::vector<GoldenCase> golden_cases() {
    std::vector<GoldenCase> cases;
    if (!fs::is_directory(kGoldenDir)) {
        return cases;
    }
    for (const auto& dir : fs::directory_iterator(kGoldenDir)) {
        const std::string dir_name = dir.path().filename().string();
        if (!dir.is_directory() || !dir_name.starts_with("wrap-")) {
            continue;
        }
        for (const auto& file : fs::directory_iterator(dir.path())) {
            const fs::path path = file.path();
            const fs::path stem = path.stem(); // NAME.in
            if (stem.extension() != ".in") {
                continue;
            }
            const std::string extension = path.extension().string();
            const std::string name = stem.stem().string();
            cases.push_back({dir_name + "/" + name + extension, dir_name.substr(5), path,
                             dir.path() / (name + ".out" + extension)});
        }
    }
    std::sort(cases.begin(), cases.end(),
              [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
    return cases;
}

std::string format_golden(const GoldenCase& golden, const std::string& text) {
    FormatOptions options;
    const auto mode = parse_wrap_mode(golden.mode);
    if (!mode) {
        return "error: the directory names no wrap mode: " + mode.error();
    }
    options.wrap = *mode;
    // The kind comes from the extension, as for a file on the command line.
    const fs::path path = "golden" + golden.input.extension().string();
    auto result = format_document(path, text, document_kind_for_path(path), options,
                                  default_config(), RunOptions{});
    if (!result) {
        return "error " + std::to_string(result.error().line) + ":" +
               std::to_string(result.error().column) + ": " + result.error().message;
    }
    return result->output;
}

class MarkdownGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MarkdownGolden, FormatsAndIsStable) {
    const GoldenCase& golden = GetParam();
    const std::string input = read_bytes(golden.input);
    const std::string expected = fs::exists(golden.output) ? read_bytes(golden.output) : input;
    const std::string once = format_golden(golden, input);
    EXPECT_EQ(once, expected);
    EXPECT_EQ(format_golden(golden, once), once) << "formatting the output again changed it";
}

// Test names allow letters, digits and "_" only.
std::string golden_case_name(const ::testing::TestParamInfo<GoldenCase>& info) {
    std::string name;
    for (const char c : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, MarkdownGolden, ::testing::ValuesIn(golden_cases()),
                         golden_case_name);

// A misnamed file would silently drop its case: every file below golden/ but
// its README and its .ignore (which keeps the cases out of a walk of the
// repository) is an input, or the output of an input beside it.
TEST(MarkdownGoldenFiles, EveryFileBelongsToACase) {
    const std::vector<GoldenCase> cases = golden_cases();
    EXPECT_GE(cases.size(), 10u) << "no golden cases found in " << kGoldenDir;
    for (const auto& entry : fs::recursive_directory_iterator(kGoldenDir)) {
        if (entry.is_directory()) {
            EXPECT_TRUE(entry.path().filename().string().starts_with("wrap-")) << entry.path();
            continue;
        }
        if (entry.path() == kGoldenDir / "README.md" || entry.path() == kGoldenDir / ".ignore") {
            continue;
        }
        const bool known = std::any_of(cases.begin(), cases.end(), [&](const GoldenCase& c) {
            return c.input == entry.path() || c.output == entry.path();
        });
        EXPECT_TRUE(known) << entry.path() << " is neither an input nor an expected output";
    }
}

} // namespace
} // namespace core_markdown_format_golden_test
} // namespace tovrin
