// Generated Markdown documents, formatted in every wrap mode, must render as
// their inputs do through cmark-gfm, where it is installed.
// cmark-gfm runs as a child process: the platform layer is the test's
// harness here, not code under test.
#include "platform/child_process.h"
#include "support/generated_markdown.h"
#include "support/scratch_directory.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_markdown_rendering_property_test {
namespace {

using namespace generated_markdown;

// --- Rendering through cmark-gfm ---------------------------------------------

constexpr std::string_view kSeparator = "<!-- tovrin-generated-case -->";

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_block_tag(std::string_view tag) {
    static const std::vector<std::string_view> names{
        "address", "article", "aside", "blockquote", "br",      "dd",     "details",
        "div",     "dl",      "dt",    "figcaption", "figure",  "footer", "h1",
        "h2",      "h3",      "h4",    "h5",         "h6",      "header", "hr",
        "li",      "ol",      "p",     "section",    "summary", "table",  "tbody",
        "td",      "tfoot",   "th",    "thead",      "tr",      "ul"};
    std::size_t at = 1;
    if (at < tag.size() && tag[at] == '/') {
        ++at;
    }
    std::size_t end = at;
    while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end]))) {
        ++end;
    }
    const std::string_view name = tag.substr(at, end - at);
    for (const std::string_view known : names) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Where a <pre> element that starts at `at` ends: at its "</pre>", or where
// cmark-gfm's footnote section starts. An unclosed <pre> of raw HTML would
// take in the footnotes that follow the whole document, whose lines then
// differ where a formatter moved a line break in a footnote's text.
std::size_t end_of_pre(std::string_view html, std::size_t at) {
    const std::size_t close = html.find("</pre>", at);
    const std::size_t end = close == std::string_view::npos ? html.size() : close + 6;
    return std::min(end, html.find("<section class=\"footnotes\"", at));
}

// Outside <pre> every run of white space is one space, and white space next
// to a block tag goes; the rest must match exactly.
std::string normalised_html(std::string_view html) {
    std::string collapsed;
    std::size_t at = 0;
    while (at < html.size()) {
        if (html.substr(at).starts_with("<pre")) {
            const std::size_t end = end_of_pre(html, at);
            collapsed += html.substr(at, end - at);
            at = end;
        } else if (is_white(html[at])) {
            while (at < html.size() && is_white(html[at])) {
                ++at;
            }
            collapsed += ' ';
        } else {
            collapsed += html[at++];
        }
    }
    std::string out;
    at = 0;
    while (at < collapsed.size()) {
        if (collapsed.substr(at).starts_with("<pre")) {
            const std::size_t end = end_of_pre(collapsed, at);
            out += collapsed.substr(at, end - at);
            at = end;
            continue;
        }
        const std::size_t close =
            collapsed[at] == '<' ? collapsed.find('>', at) : std::string::npos;
        if (close != std::string::npos && is_block_tag(std::string_view(collapsed).substr(at))) {
            if (!out.empty() && out.back() == ' ') {
                out.pop_back();
            }
            out += collapsed.substr(at, close + 1 - at);
            at = close + 1;
            if (at < collapsed.size() && collapsed[at] == ' ') {
                ++at;
            }
            continue;
        }
        out += collapsed[at++];
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

const std::vector<std::string> kCmarkArguments{"--unsafe",      "-e", "table",    "-e",
                                               "strikethrough", "-e", "autolink", "-e",
                                               "tasklist",      "-e", "footnotes"};

bool cmark_gfm_installed() {
    auto result = run_child_process("cmark-gfm", {"--version"}, "");
    return result.has_value() || result.error().kind != ChildFailureKind::NotFound;
}

// The rendering of every text, in order, from one run of cmark-gfm, or
// nothing when the run fails. The texts are cut apart by an HTML comment
// after a blank line, which none of the generated pieces can hold open (there
// are no fences or HTML blocks among them).
std::optional<std::vector<std::string>> rendered(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += text;
        joined += "\n\n";
        joined += kSeparator;
        joined += "\n\n";
    }
    auto result = run_child_process("cmark-gfm", kCmarkArguments, joined);
    if (!result || !result->exit.success()) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::string_view html = result->standard_output;
    while (true) {
        const std::size_t cut = html.find(kSeparator);
        if (cut == std::string_view::npos) {
            break;
        }
        parts.emplace_back(html.substr(0, cut));
        html.remove_prefix(cut + kSeparator.size());
    }
    if (parts.size() != texts.size()) {
        return std::nullopt;
    }
    return parts;
}

TEST(MarkdownFormatProperty, GeneratedDocumentsRenderAsRead) {
    prepare_child_process_signals();
    if (!cmark_gfm_installed()) {
        GTEST_SKIP() << "cmark-gfm is not installed: renderings are not compared";
    }
    const std::vector<std::string> inputs =
        generated_documents(generated_seed(), generated_count());
    const std::optional<std::vector<std::string>> input_html = rendered(inputs);
    ASSERT_TRUE(input_html.has_value()) << "cmark-gfm failed on the inputs";
    FailureLog failures;
    for (const Mode& mode : kModes) {
        std::vector<std::string> outputs;
        for (const std::string& input : inputs) {
            outputs.push_back(formatted(input, mode.wrap).value_or(input));
        }
        const std::optional<std::vector<std::string>> output_html = rendered(outputs);
        ASSERT_TRUE(output_html.has_value()) << "cmark-gfm failed on the outputs";
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string before = normalised_html((*input_html)[i]);
            const std::string after = normalised_html((*output_html)[i]);
            if (before != after) {
                failures.add(mode, inputs[i], "renders differently",
                             "output: " + escaped(outputs[i]) + "\n  html:   " + before +
                                 "\n  now:    " + after);
            }
        }
    }
    EXPECT_EQ(failures.count, 0U);
}

// --- Documents of blocks: cmark-gfm one by one, pandoc in one run --------
//
// Compared in the wrap modes users run most: the default width, sentences
// and a narrower width. A few hundred documents keep the run cheap; more are
// compared by hand, on other seeds too:
//   TOVRIN_GENERATED_DOCUMENTS=10000 TOVRIN_GENERATED_SEED=1 tovrin_unit_tests
//     --gtest_filter='*GeneratedBlock*Render*'
// (one command line; TOVRIN_GENERATED_SEED=N draws other documents).

const Mode kRenderingModes[] = {
    {"72", {WrapKind::Column, 72}},
    {"sentence", {WrapKind::Sentence, 0}},
    {"60", {WrapKind::Column, 60}},
};

std::size_t rendering_count() {
    return std::getenv("TOVRIN_GENERATED_DOCUMENTS") != nullptr ? generated_count() : 300;
}

// The cmark-gfm rendering of one text; an HTML block or a fence may hold
// the rest of a text open, so texts are never joined.
std::optional<std::string> rendered_alone(const std::string& text) {
    auto result = run_child_process("cmark-gfm", kCmarkArguments, text);
    if (!result || !result->exit.success()) {
        return std::nullopt;
    }
    return normalised_html(result->standard_output);
}

TEST(MarkdownFormatProperty, GeneratedBlockDocumentsRenderAsReadByCmark) {
    prepare_child_process_signals();
    if (!cmark_gfm_installed()) {
        GTEST_SKIP() << "cmark-gfm is not installed: renderings are not compared";
    }
    const std::vector<std::string> inputs =
        generated_block_documents(generated_seed(), rendering_count());
    FailureLog failures;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i];
        const std::optional<std::string> before = rendered_alone(input);
        ASSERT_TRUE(before.has_value()) << "cmark-gfm failed on " << escaped(input);
        for (const Mode& mode : kRenderingModes) {
            const std::string output = formatted(input, mode.wrap).value_or(input);
            const std::optional<std::string> after = rendered_alone(output);
            ASSERT_TRUE(after.has_value()) << "cmark-gfm failed on " << escaped(output);
            if (*before != *after) {
                failures.add(mode, input, "renders differently",
                             "output: " + escaped(output) + "\n  html:   " + *before +
                                 "\n  now:    " + *after);
            }
        }
    }
    EXPECT_EQ(failures.count, 0U);
}

bool pandoc_installed() {
    auto result = run_child_process("pandoc", {"--version"}, "");
    return result.has_value() && result->exit.success();
}

// Reads the text of every code block of class "case" as a Markdown document
// of its own, after a marker, so that one pandoc run renders many documents
// that cannot hold each other open. A footnote is rendered where it is
// referenced: left to pandoc, notes would be numbered and gathered across
// all the documents, and one document's notes would shift every later one.
// A document pandoc refuses (metadata between "---" lines that is no YAML)
// renders as a marker, so that the other documents of the run still count.
constexpr std::string_view kPandocCaseFilter = R"(local function note(n)
  local html = pandoc.write(pandoc.Pandoc(n.content), "html")
  return pandoc.RawInline("html", "<span class=\"note\">" .. html .. "</span>")
end
function CodeBlock(block)
  if block.classes[1] == "case" then
    local blocks = {pandoc.RawBlock("html", "<!-- tovrin-generated-case -->")}
    local ok, doc = pcall(pandoc.read, block.text, "markdown")
    if not ok then
      table.insert(blocks, pandoc.RawBlock("html", "<p>(refused by pandoc)</p>"))
      return blocks
    end
    local read = pandoc.Div(doc.blocks)
    for _, b in ipairs(pandoc.walk_block(read, {Note = note}).content) do
      table.insert(blocks, b)
    end
    return blocks
  end
end
)";

constexpr std::string_view kCaseFence = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

// The pandoc rendering of every text, in order, or nothing when the run
// fails.
std::optional<std::vector<std::string>> rendered_by_pandoc(const std::vector<std::string>& texts,
                                                           const std::string& filter) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += kCaseFence;
        joined += " {.case}\n";
        joined += text;
        if (!text.empty() && text.back() != '\n') {
            joined += '\n';
        }
        joined += kCaseFence;
        joined += "\n\n";
    }
    auto result = run_child_process(
        "pandoc", {"-f", "markdown", "-t", "html", "--wrap=none", "--lua-filter", filter}, joined);
    if (!result || !result->exit.success()) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::string_view html = result->standard_output;
    const std::size_t first = html.find(kSeparator);
    if (first == std::string_view::npos) {
        return texts.empty() ? std::optional<std::vector<std::string>>(parts) : std::nullopt;
    }
    html.remove_prefix(first + kSeparator.size());
    while (true) {
        const std::size_t cut = html.find(kSeparator);
        parts.push_back(normalised_html(html.substr(0, cut)));
        if (cut == std::string_view::npos) {
            break;
        }
        html.remove_prefix(cut + kSeparator.size());
    }
    if (parts.size() != texts.size()) {
        return std::nullopt;
    }
    return parts;
}

TEST(MarkdownFormatProperty, GeneratedBlockDocumentsRenderAsReadByPandoc) {
    prepare_child_process_signals();
    if (!pandoc_installed()) {
        GTEST_SKIP() << "pandoc is not installed: renderings are not compared";
    }
    const testing::ScratchDirectory scratch;
    const std::string filter = scratch.write("cases.lua", kPandocCaseFilter).string();
    const std::vector<std::string> inputs =
        generated_block_documents(generated_seed(), rendering_count());
    const std::optional<std::vector<std::string>> before = rendered_by_pandoc(inputs, filter);
    ASSERT_TRUE(before.has_value()) << "pandoc failed on the inputs";
    FailureLog failures;
    for (const std::string_view path : {"doc.Rmd", "doc.qmd"}) {
        for (const Mode& mode : kRenderingModes) {
            std::vector<std::string> outputs;
            for (const std::string& input : inputs) {
                outputs.push_back(formatted(input, mode.wrap, path).value_or(input));
            }
            const std::optional<std::vector<std::string>> after =
                rendered_by_pandoc(outputs, filter);
            ASSERT_TRUE(after.has_value()) << "pandoc failed on the outputs";
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                if ((*before)[i] != (*after)[i]) {
                    failures.add(mode, inputs[i], "renders differently to pandoc",
                                 std::string(path) + " output: " + escaped(outputs[i]) +
                                     "\n  html:   " + (*before)[i] + "\n  now:    " + (*after)[i]);
                }
            }
        }
    }
    EXPECT_EQ(failures.count, 0U);
}

} // namespace
} // namespace core_markdown_rendering_property_test
} // namespace tovrin
