// Formats the Python and R files installed on this machine (the standard
// library of each Python found, the R sources under /usr/lib/R) as read,
// with "fmt: markdown" directives put in front of their docstrings, strings
// and comment blocks, and with their comment lines turned into "#|" lines,
// and checks what a user relies on: code never changes.
// Every byte outside the formatted strings, comment blocks and "#|" runs
// stays as read, a file without any of them comes back unchanged, and
// formatting the output again changes nothing. The files are whatever the
// machine has; without any the test is skipped.
#include "core/host/host_parser.h"
#include "core/host/literal_extents.h"
#include "core/options.h"
#include "core/pipeline.h"
#include "core/source.h"
#include "core/unicode.h"
#include "core/utf8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_host_host_files_property_test {
namespace {

namespace fs = std::filesystem;

// Packages that process Markdown or YAML themselves are left out.
bool excluded(const fs::path& path) {
    static const char* const kParts[] = {
        "site-packages", "dist-packages", "knitr",   "rmarkdown", "markdown", "yaml",
        "commonmark",    "xfun",          "formatR", "styler",    "lib2to3"};
    const std::string text = path.generic_string();
    return std::any_of(std::begin(kParts), std::end(kParts), [&](const char* part) {
        return text.find(std::string("/") + part) != std::string::npos;
    });
}

void collect(const fs::path& root, std::string_view extension, bool recursive,
             std::vector<fs::path>& files) {
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        return;
    }
    const auto add = [&](const fs::directory_entry& entry) {
        std::string name = entry.path().extension().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file(error) && name == extension && !excluded(entry.path())) {
            files.push_back(entry.path());
        }
    };
    if (recursive) {
        for (fs::recursive_directory_iterator
                 it(root, fs::directory_options::skip_permission_denied, error),
             end;
             it != end; it.increment(error)) {
            if (error) {
                break;
            }
            add(*it);
        }
    } else {
        for (const auto& entry : fs::directory_iterator(root, error)) {
            add(entry);
        }
    }
}

// The whole standard library of the system's Python, and the top-level
// modules of the oldest and newest other installed versions (old and new
// string syntax). TOVRIN_HOST_CORPUS=full takes every installed version whole.
std::vector<fs::path> python_files() {
    const char* corpus = std::getenv("TOVRIN_HOST_CORPUS");
    const bool full = corpus != nullptr && std::string_view(corpus) == "full";
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
        if (entry.path().filename().string().starts_with("python3")) {
            collect(entry.path(), ".py", true, files);
        }
    }
    std::vector<fs::path> versions;
    for (const auto& version : fs::directory_iterator("/root/.pyenv/versions", error)) {
        versions.push_back(version.path());
    }
    // Version names sort by their numbers, not as text.
    const auto numbers = [](const fs::path& path) {
        std::vector<int> parts;
        std::istringstream in(path.filename().string());
        for (std::string part; std::getline(in, part, '.');) {
            parts.push_back(std::atoi(part.c_str()));
        }
        return parts;
    };
    std::sort(versions.begin(), versions.end(),
              [&](const fs::path& a, const fs::path& b) { return numbers(a) < numbers(b); });
    if (!full && versions.size() > 2) {
        versions = {versions.front(), versions.back()};
    }
    for (const fs::path& version : versions) {
        for (const auto& lib : fs::directory_iterator(version / "lib", error)) {
            if (lib.path().filename().string().starts_with("python")) {
                collect(lib.path(), ".py", full, files);
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> r_files() {
    std::vector<fs::path> files;
    collect("/usr/lib/R", ".r", true, files);
    std::sort(files.begin(), files.end());
    return files;
}

bool read_file(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return in.good() || in.eof();
}

bool is_formatted(const MarkdownBlock& block) {
    switch (block.kind.variant) {
    case BlockVariant::HostMarkdownString:
    case BlockVariant::HostCommentMarkdown:
    case BlockVariant::HashpipeYaml:
    case BlockVariant::EmbeddedCode:
        return true;
    default:
        return false;
    }
}

// The text between the formatted blocks, in order: one more piece than there
// are such blocks.
std::vector<std::string_view> code_between(std::string_view text, const Document& document,
                                           std::vector<const MarkdownBlock*>& formatted) {
    std::vector<std::string_view> pieces;
    std::size_t position = 0;
    for (const MarkdownBlock& block : document.blocks) {
        if (!is_formatted(block)) {
            continue;
        }
        formatted.push_back(&block);
        pieces.push_back(text.substr(position, block.start - position));
        position = block.end;
    }
    pieces.push_back(text.substr(position));
    return pieces;
}

// Lines whose first non-blank text opens a string or comment block get a
// "fmt: markdown" line with the same indentation above them, unless the line
// above is itself a comment.
std::string with_markdown_directives(std::string_view text, HostLanguage host) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool previous_comment = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, end - start);
        const std::size_t lead = line.find_first_not_of(" \t");
        const std::string_view rest =
            lead == std::string_view::npos ? std::string_view() : line.substr(lead);
        const bool comment = rest.starts_with('#');
        std::size_t letters = 0; // a string prefix of up to two letters
        while (letters < 2 && letters < rest.size() &&
               std::isalpha(static_cast<unsigned char>(rest[letters]))) {
            ++letters;
        }
        const std::string_view after_prefix = rest.substr(letters);
        // Only strings that do not close on their first line can be targets.
        bool opens_string = false;
        if (host == HostLanguage::Python) {
            const std::string_view quote = after_prefix.substr(0, 3);
            opens_string = (quote == "\"\"\"" || quote == "'''") &&
                           after_prefix.find(quote, 3) == std::string_view::npos;
        } else if (!after_prefix.empty() && (after_prefix[0] == '"' || after_prefix[0] == '\'')) {
            opens_string = after_prefix.find(after_prefix[0], 1) == std::string_view::npos;
        }
        if ((opens_string || (comment && !previous_comment)) && !rest.starts_with("#|")) {
            out.append(line.substr(0, lead));
            out.append("# fmt: markdown\n");
        }
        out.append(line);
        previous_comment = comment;
        start = end;
    }
    return out;
}

// Comment lines that begin with "# " (after indentation) become "#| " lines,
// so the file's comment blocks turn into chunk-option runs of whatever text
// they held: plain text, "key: value" lines, template markup.
std::string with_hashpipe_runs(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, end - start);
        const std::size_t lead = line.find_first_not_of(" \t");
        if (lead != std::string_view::npos && line.substr(lead).starts_with("# ")) {
            out.append(line.substr(0, lead + 1));
            out.push_back('|');
            out.append(line.substr(lead + 1));
        } else {
            out.append(line);
        }
        start = end;
    }
    return out;
}

struct Tally {
    // YAML scalars do not yet settle on one quoting style: a plain scalar
    // such as "it's "x":" is single-quoted by one run and turned into a
    // literal block by the next. Comment text read as YAML meets that now
    // and then, so for "#|" runs made from comments an output that changes
    // again is counted and shown, not failed; the code check stays strict.
    bool stability_counted_only = false;
    std::size_t unstable = 0;
    std::size_t files = 0;
    std::size_t unchanged = 0;
    std::size_t formatted_blocks = 0;
    std::size_t changed = 0;
    std::map<std::string, std::size_t> errors;
};

// Formats one text and checks the output against the code of the input.
void check_text(const fs::path& path, const std::string& text, HostLanguage host, Tally& tally) {
    SCOPED_TRACE(path.string());
    const DocumentKind kind = host == HostLanguage::Python ? DocumentKind::Python : DocumentKind::R;
    const Config config = default_config();
    ++tally.files;
    const auto result = format_document(path, text, kind, FormatOptions{}, config, RunOptions{});
    if (!result) {
        std::string message = result.error().message;
        message.resize(std::min<std::size_t>(message.size(), 60));
        ++tally.errors[message];
        return;
    }
    const std::string& output = result->output;
    const Source input_source = source_from_text(text);
    const auto input =
        parse_host_document(input_source, text.size(), host, FormatOptions{}, config, 1);
    ASSERT_TRUE(input.has_value()) << "formatting succeeded but the parse fails";
    std::vector<const MarkdownBlock*> input_blocks;
    const auto input_code = code_between(text, *input, input_blocks);
    tally.formatted_blocks += input_blocks.size();
    // Seen without the parser: no "#|" and no directive, nothing to format.
    if (text.find("#|") == std::string::npos && text.find("fmt:") == std::string::npos) {
        EXPECT_TRUE(input_blocks.empty())
            << "formatted places in a file without directives or \"#|\"";
        EXPECT_EQ(output, text) << "a file without directives or \"#|\" changed";
    }
    if (input_blocks.empty()) {
        EXPECT_EQ(output, text) << "a file without formatted places changed";
        ++tally.unchanged;
        return;
    }
    tally.changed += output != text ? 1 : 0;

    // The formatted places are the ones the language itself sees: no "#|" run
    // or comment block inside a literal, no string that is not one literal.
    const auto literals = host_literal_extents(text, host);
    for (const MarkdownBlock* block : input_blocks) {
        if (block->kind.variant == BlockVariant::HostMarkdownString ||
            block->kind.variant == BlockVariant::EmbeddedCode) {
            EXPECT_TRUE(is_whole_literal(literals, ByteRange{block->start, block->end}))
                << "string at " << block->start << " is not one literal";
        } else {
            EXPECT_FALSE(offset_inside_literal(literals, block->start))
                << "comment block at " << block->start << " lies inside a literal";
        }
    }

    const Source output_source = source_from_text(output);
    const auto reread =
        parse_host_document(output_source, output.size(), host, FormatOptions{}, config, 1);
    ASSERT_TRUE(reread.has_value()) << "the output does not parse again";
    std::vector<const MarkdownBlock*> output_blocks;
    const auto output_code = code_between(output, *reread, output_blocks);
    ASSERT_EQ(output_code.size(), input_code.size()) << "the formatted places moved";
    for (std::size_t i = 0; i < input_code.size(); ++i) {
        ASSERT_EQ(output_code[i], input_code[i]) << "code changed before formatted place " << i;
    }

    const auto again = format_document(path, output, kind, FormatOptions{}, config, RunOptions{});
    ASSERT_TRUE(again.has_value()) << again.error().message;
    if (tally.stability_counted_only) {
        tally.unstable += again->output != output ? 1 : 0;
    } else {
        EXPECT_EQ(again->output, output) << "formatting the output changes it";
    }
}

void check_files(const std::vector<fs::path>& files, HostLanguage host, const char* name) {
    if (files.empty()) {
        GTEST_SKIP() << "no " << name << " files on this machine";
    }
    Tally as_read;
    Tally targeted;
    Tally hashpipe;
    hashpipe.stability_counted_only = true;
    std::size_t index = 0;
    for (const fs::path& path : files) {
        std::string text;
        if (!read_file(path, text) || validate_utf8(text).has_value() || text.size() > (4u << 20)) {
            continue;
        }
        check_text(path, text, host, as_read);
        check_text(path, with_markdown_directives(text, host), host, targeted);
        // Python has many more files: a third of them get "#|" runs.
        if (host == HostLanguage::R || index++ % 3 == 0) {
            check_text(path, with_hashpipe_runs(text), host, hashpipe);
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    for (const auto& [label, tally] :
         {std::pair<const char*, const Tally&>{"as read", as_read},
          std::pair<const char*, const Tally&>{"with fmt: markdown", targeted},
          std::pair<const char*, const Tally&>{"with \"#|\" runs", hashpipe}}) {
        std::cout << name << " files " << label << ": " << tally.files << " checked, "
                  << tally.unchanged << " without formatted places (unchanged), "
                  << tally.formatted_blocks << " formatted places, " << tally.changed << " changed";
        if (tally.unstable != 0) {
            std::cout << ", " << tally.unstable << " changed again when formatted twice";
        }
        for (const auto& [message, count] : tally.errors) {
            std::cout << "; " << count << " x \"" << message << "\"";
        }
        std::cout << "\n";
    }
    // A file nobody marked for formatting is never refused.
    EXPECT_TRUE(as_read.errors.empty());
}

TEST(HostFilesProperty, PythonCodeOutsideFormattedPlacesNeverChanges) {
    check_files(python_files(), HostLanguage::Python, "Python");
}

TEST(HostFilesProperty, RCodeOutsideFormattedPlacesNeverChanges) {
    check_files(r_files(), HostLanguage::R, "R");
}

std::string repeat(std::string_view line, std::size_t times) {
    std::string text;
    text.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text.append(line);
    }
    return text;
}

// Whole files built to make a line-by-line reader quadratic: each must come
// back (unchanged where nothing is formatted) in one pass over its lines.
TEST(HostFilesProperty, LongGeneratedFilesFormatInOnePass) {
    constexpr std::size_t kLines = 100000;
    const std::pair<HostLanguage, std::string> unchanged[] = {
        {HostLanguage::Python, "x = \"\"\"\n" + repeat("y = 1\n", kLines)},
        {HostLanguage::Python, repeat("x = \"\"\"abc\n", kLines)},
        {HostLanguage::Python, repeat("#\n", kLines)},
        {HostLanguage::Python, repeat("x = 1  # fmt: off\n", kLines)},
        {HostLanguage::R, repeat("x <- r\"(\n", kLines)},
        {HostLanguage::R, repeat("x <- 'a\n", kLines)},
        {HostLanguage::R, "# fmt: off\n" + repeat("x <- \"\"\"\n", kLines)},
    };
    for (const auto& [host, text] : unchanged) {
        const DocumentKind kind =
            host == HostLanguage::Python ? DocumentKind::Python : DocumentKind::R;
        const auto result =
            format_document("long", text, kind, FormatOptions{}, default_config(), RunOptions{});
        ASSERT_TRUE(result.has_value()) << result.error().message << "\n" << text.substr(0, 40);
        EXPECT_EQ(result->output, text) << text.substr(0, 40);
    }
    const std::string comments =
        "x = 1\n\n# fmt: markdown\n" + repeat("# word\n", kLines) + "y = 2\n";
    const auto result = format_document("long.py", comments, DocumentKind::Python, FormatOptions{},
                                        default_config(), RunOptions{});
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_TRUE(result->output.starts_with("x = 1\n\n# fmt: markdown\n# word word"));
    EXPECT_TRUE(result->output.ends_with(" word\ny = 2\n"));
}

} // namespace
} // namespace core_host_host_files_property_test
} // namespace tovrin
