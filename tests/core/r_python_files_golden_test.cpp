// Whole files of R and Python users formatted through the document pipeline,
// where formatting must keep what R, knitr or Python read from the file:
// vignette entries in front matter and YAML files, chunk options moved out of
// a long chunk header, roxygen comment blocks and docstrings under
// "fmt: markdown". Each row is formatted in every wrap mode it lists (with
// verification on), must give the exact output, and must come back unchanged
// when its output is formatted again.
#include "core/document_kind.h"
#include "core/options.h"
#include "core/pipeline.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_r_python_files_golden_test {
namespace {

struct FileRow {
    const char* name;
    const char* path; // its extension decides the kind of file
    std::string input;
    std::string output; // the same as the input when empty
    std::vector<WrapMode> modes;
    bool canonical = false;
};

void PrintTo(const FileRow& row, std::ostream* out) {
    *out << row.name;
}

const std::vector<WrapMode> kEveryMode = {
    {WrapKind::None, 0},    {WrapKind::Paragraph, 0}, {WrapKind::Sentence, 0},
    {WrapKind::Column, 72}, {WrapKind::Column, 20},   {WrapKind::SentenceColumn, 20},
    {WrapKind::Column, 1},
};
const std::vector<WrapMode> kColumn72 = {{WrapKind::Column, 72}};
// The modes that leave a short line as it stands.
const std::vector<WrapMode> kWideModes = {
    {WrapKind::None, 0},
    {WrapKind::Paragraph, 0},
    {WrapKind::Sentence, 0},
    {WrapKind::Column, 72},
};
const std::vector<WrapMode> kColumn40 = {{WrapKind::Column, 40}};

std::string format_text(const FileRow& row, const std::string& text, WrapMode wrap) {
    FormatOptions options;
    options.wrap = wrap;
    options.canonical = row.canonical;
    RunOptions run;
    run.verify = true;
    auto result = format_document(row.path, text, document_kind_for_path(row.path), options,
                                  default_config(), run);
    if (!result) {
        return "error " + std::to_string(result.error().line) + ":" +
               std::to_string(result.error().column) + ": " + result.error().message;
    }
    return result->output;
}

const std::string kVignetteHeader = "vignette: >\n"
                                    "  %\\VignetteIndexEntry{Column-wise operations}\n"
                                    "  %\\VignetteEngine{knitr::rmarkdown}\n"
                                    "  %\\VignetteEncoding{UTF-8}\n";

const std::string kVignette = "---\n"
                              "title: Column-wise operations\n"
                              "output: rmarkdown::html_vignette\n" +
                              kVignetteHeader +
                              "---\n"
                              "\n"
                              "Text.\n";

const FileRow kRows[] = {
    // R reads each vignette entry from a line of its own, while the YAML
    // value would allow the folded lines to be joined.
    {"vignette_rmd", "v.Rmd", kVignette, "", kEveryMode},
    {"vignette_qmd", "v.qmd", kVignette, "", kEveryMode},
    {"vignette_md", "v.md", kVignette, "", kEveryMode},
    {"vignette_rmd_canonical", "v.Rmd", kVignette, "", kColumn72, true},
    {"vignette_yaml", "v.yaml", kVignetteHeader, "", kEveryMode},
    {"vignette_yaml_canonical", "v.yml", kVignetteHeader, "", kColumn72, true},
    {"vignette_entry_after_text", "v.yaml",
     "vignette: >\n  A text long enough to need folding at the prose width of seventy-two\n"
     "  %\\VignetteIndexEntry{Title}\n",
     "", kColumn72},

    // Chunk options keep their R values when they move to "#|" lines (knitr
    // reads every engine's header as R). An R chunk's opener is tidied only
    // once its formatter has run, which it cannot here; a shell chunk's is.
    {"chunk_header_values_keep_their_type", "c.Rmd",
     "```{bash, echo=F, fig.width=w, fig.height=5, message=NULL}\nplot(1)\n```\n",
     "```{bash}\n#| echo: false\n#| fig.width: !expr w\n#| fig.height: 5\n#| message: null\n"
     "plot(1)\n```\n",
     kColumn40},
    {"chunk_header_with_unwritable_code_kept", "c.Rmd",
     "```{bash, echo=F, fig.width=w, fig.height=5, eval=!x}\nplot(1)\n```\n", "", kColumn40},

    // A roxygen block keeps "#'" as its marker, so every line stays a
    // roxygen line; the width is narrowed by the marker and bare "#'" lines
    // stay bare.
    {"roxygen_block_keeps_its_marker", "r.R",
     "# fmt: markdown\n"
     "#' A title that is long enough to be wrapped by the formatter at the column.\n"
     "#'\n"
     "#' * item one\n"
     "f <- function(x) x\n",
     "# fmt: markdown\n"
     "#' A title that is long enough to be wrapped by the formatter at the\n"
     "#' column.\n"
     "#'\n"
     "#' - item one\n"
     "f <- function(x) x\n",
     kColumn72},
    {"indented_roxygen_block",
     "r.R",
     "  # fmt: markdown\n  #' A title long enough to wrap.\n  #'\n  #' Text.\nf <- 1\n",
     "  # fmt: markdown\n  #' A title long\n  #' enough to wrap.\n  #'\n  #' Text.\nf <- 1\n",
     {{WrapKind::Column, 20}}},
    // Lines of "#'" and of "#" together share no marker.
    {"roxygen_and_plain_comment_lines_mixed", "r.R",
     "# fmt: markdown\n#' A title.\n# A comment.\nf <- 1\n",
     "error 2:1: fmt: markdown has no target", kColumn72},
    // The first line makes the block a roxygen one. A "#@" line is none:
    // joined into the roxygen text it would change what roxygen reads, and
    // read with "#" as the marker, the wrapped output could turn into a
    // block of "#'" lines that the next run reads otherwise.
    {"roxygen_and_other_hash_lines_mixed", "r.R",
     "# fmt: markdown\n#' A title of the\n#@ 'apamr x A value.\n#' @return x\nf <- 1\n",
     "error 2:1: fmt: markdown has no target", kColumn40},
    // Behind "#'" without a space, the wrapped line of an item would start
    // with a space and show the marker "#' ", which the next run refuses.
    {"roxygen_marker_without_space_and_a_wrapped_item", "r.R",
     "# fmt: markdown\n#'* A list item that is long enough to wrap at the column of "
     "forty.\nf <- 1\n",
     "", kColumn40},
    // A directive still waiting at the end of a file that ends inside a
    // character is reported at that character.
    {"directive_waiting_at_a_last_multibyte_character", "r.R", "# fmt: markdown\nx <- 1 # \xC3\xA9",
     "error 2:10: fmt: markdown has no target", kColumn40},
    // A form feed between "#" and "'" is dropped by formatting, which would
    // make the first line a roxygen line on the next run.
    {"roxygen_marker_split_by_white_space", "r.R",
     "# fmt: markdown\n#\f' A title.\n#' @return x\nf <- 1\n",
     "error 2:1: fmt: markdown has no target", kColumn40},

    // A docstring with its summary beside the opening quotes: the text is
    // put back at the indentation of the lines below the summary, or of the
    // closing quotes when only the summary holds text.
    {"docstring_summary_and_details", "d.py",
     "def f():\n"
     "    # fmt: markdown\n"
     "    \"\"\"Summary line that is long enough to be wrapped at the column width here.\n"
     "\n"
     "    Details that are long enough to be wrapped by the formatter at the column.\n"
     "    \"\"\"\n",
     "def f():\n"
     "    # fmt: markdown\n"
     "    \"\"\"Summary line that is long enough to be wrapped at the column\n"
     "    width here.\n"
     "\n"
     "    Details that are long enough to be wrapped by the formatter at the\n"
     "    column.\n"
     "    \"\"\"\n",
     kColumn72},
    // Joined into the summary, the summary's second line would leave only
    // indented code under the opener. Read again (as inspect.cleandoc
    // reads it), that code would lose its indentation and become text, so
    // the string stays as read.
    {"docstring_summary_taking_in_the_only_unindented_line", "d.py",
     "def f():\n"
     "    # fmt: markdown\n"
     "    \"\"\"Summary line one\n"
     "    continues here.\n"
     "\n"
     "        code_block()\n"
     "    \"\"\"\n",
     "", kColumn72},
    {"docstring_summary_only", "d.py",
     "class C:\n"
     "    # fmt: markdown\n"
     "    \"\"\"A summary alone that is long enough to be wrapped at the column width.\n"
     "    \"\"\"\n",
     "class C:\n"
     "    # fmt: markdown\n"
     "    \"\"\"A summary alone that is long enough to be wrapped at the column\n"
     "    width.\n"
     "    \"\"\"\n",
     kColumn72},
    // Without text on the opening line the body's own indentation counts.
    {"docstring_opening_on_its_own_line", "d.py",
     "def f():\n"
     "    # fmt: markdown\n"
     "    \"\"\"\n"
     "    Summary line that is long enough to be wrapped at the column width here.\n"
     "    \"\"\"\n",
     "def f():\n"
     "    # fmt: markdown\n"
     "    \"\"\"\n"
     "    Summary line that is long enough to be wrapped at the column width\n"
     "    here.\n"
     "    \"\"\"\n",
     kColumn72},
    // Chunk options holding a form feed are no YAML a reader takes: they
    // stay as read, and gain no space on each run.
    {"chunk_option_with_a_form_feed", "o.py", "#|  \f", "", kEveryMode},
    // A replacement field over lines is Python code (nested strings, and
    // comments in newer Pythons): joining its lines would rewrite that code,
    // or break it where a quote ends a line. The string is written as read.
    {"f_string_field_over_lines_kept_as_read", "f.py",
     "# fmt: markdown\n"
     "x = f\"\"\"Some   text {\n"
     "\n"
     "\"a\"\n"
     "}\n"
     "\"\"\"\n",
     "", kEveryMode},
    // Text left of the closing quotes keeps its place, but wraps at the
    // width the quotes leave: joined onto the first line, it is read with
    // their indentation on the next run.
    {"text_left_of_the_closing_quotes", "d.py",
     "def f():\n"
     "    # fmt: markdown\n"
     "    x = \"\"\"A summary that is long enough to be wrapped somewhere near\n"
     "the end.\n"
     "        \"\"\"\n",
     "def f():\n"
     "    # fmt: markdown\n"
     "    x = \"\"\"A summary that is long enough to be wrapped somewhere near\n"
     "the end.\n"
     "        \"\"\"\n",
     kColumn72},
    // A "#|" line inside a backticked name is part of the name, not a
    // comment: formatting it as options would rename a variable.
    {"hashpipe_line_inside_a_backticked_name", "n.R",
     "`a\n"
     "#|  b:   1\n"
     "` <- 2\n",
     "", kEveryMode},
    // A line of blanks after a line ending in a lone CR is a line of the
    // string's value; emptied, its LF must not join that CR into one CRLF.
    {"blank_line_after_a_lone_carriage_return", "c.py",
     "# fmt: markdown\n\"\"\"\nText.\r \nMore.\n\"\"\"\n",
     "# fmt: markdown\n\"\"\"\nText.\r\rMore.\n\"\"\"\n", kEveryMode},
    // roxygen2 reads a tag only at the start of a line: joined to the line
    // before, "@export" would no longer export anything.
    {"roxygen_tags_stay_on_lines_of_their_own", "r.R",
     "# fmt: markdown\n#' @importFrom generics tidy\n#' @export\nf <- 1\n", "", kWideModes},
    {"roxygen_code_tag_after_a_tag_line", "r.R",
     "# fmt: markdown\n#' @export\n#' @examples\n#' f(1,  2)\n#' @noRd\nf <- 1\n", "", kEveryMode},
    // Prose sections are filled, each tag from its own line; the lines of
    // code tags are R code, kept exactly.
    {"roxygen_code_sections_kept_as_written", "r.R",
     "# fmt: markdown\n"
     "#' Add two numbers, a title long enough to wrap.\n"
     "#'\n"
     "#' @param x A number,\n"
     "#'   the first.\n"
     "#' @param y Another number.\n"
     "#' @examples\n"
     "#' add(1,   2)  \n"
     "#'\n"
     "#' add(x = 1,\n"
     "#'     y = 2)\n"
     "#' @examplesIf interactive()\n"
     "#' add(3,\n"
     "#'     4)\n"
     "#' @export\n"
     "add <- function(x, y) x + y\n",
     "# fmt: markdown\n"
     "#' Add two numbers, a title long enough\n"
     "#' to wrap.\n"
     "#'\n"
     "#' @param x A number, the first.\n"
     "#' @param y Another number.\n"
     "#' @examples\n"
     "#' add(1,   2)  \n"
     "#'\n"
     "#' add(x = 1,\n"
     "#'     y = 2)\n"
     "#' @examplesIf interactive()\n"
     "#' add(3,\n"
     "#'     4)\n"
     "#' @export\n"
     "add <- function(x, y) x + y\n",
     kColumn40},
    // Filled, "@maintainers" would start a line and be read as a tag.
    {"roxygen_word_that_would_open_a_tag",
     "r.R",
     "# fmt: markdown\n#' Write to the team @maintainers when it breaks.\nf <- 1\n",
     "",
     {{WrapKind::Column, 20}}},
    // Python's doctest reads a ">>>" line, its "..." lines and the output
    // below them up to a blank line, as written; to Markdown they would be
    // nested quotes, and their lines would be joined.
    {"doctest_sessions_kept_as_written", "d.py",
     "def add(a, b):\n"
     "    # fmt: markdown\n"
     "    \"\"\"Add.\n"
     "\n"
     "    Example:\n"
     "    >>> add(1,\n"
     "    ...     2)\n"
     "    3\n"
     "    >>> add('a ', 'b')  \n"
     "    'a b'\n"
     "\n"
     "    > A quote\n"
     "    >>> add(2, 2)\n"
     "    4\n"
     "    \"\"\"\n",
     "", kEveryMode},
    // The opening quotes and the indentation before them count in the
    // width of the first line.
    {"docstring_first_line_counts_its_quotes", "d.py",
     "def f():\n"
     "    # fmt: markdown\n"
     "    \"\"\"Raise the given exception inside the coroutine\n"
     "    and return the next value.\n"
     "    \"\"\"\n",
     "def f():\n"
     "    # fmt: markdown\n"
     "    \"\"\"Raise the given exception inside the coroutine and return the\n"
     "    next value.\n"
     "    \"\"\"\n",
     kColumn72},
    // knitr reads the chunk although a comment that "--!>" does not close
    // makes the rest raw HTML to CommonMark: the blank ending the string's
    // first line is part of its value.
    {"chunk_after_an_unclosed_html_comment", "c.Rmd",
     "<!-- old chunk, kept for reference --!>\n\n```{r}\nmsg <- \"total: \n42\"\n```\n", "",
     kEveryMode},
    {"chunk_inside_unclosed_math", "c.qmd",
     "\\begin{align}\n\n```{r}\nmsg <- \"total: \n42\"\n```\n", "", kEveryMode},
    // Blanks ending the lines of raw HTML are content too.
    {"raw_html_keeps_its_trailing_blanks", "h.md",
     "<div title=\"a  \n b\">  \n<p>x</p>   \n</div>\n\nText.\n", "", kEveryMode},
    {"r_string_starting_on_its_opening_line", "s.R",
     "f <- function() {\n"
     "  # fmt: markdown\n"
     "  x <- \"A text long enough to wrap at forty and beyond that too.\n"
     "  More text.\n"
     "  \"\n"
     "}\n",
     "f <- function() {\n"
     "  # fmt: markdown\n"
     "  x <- \"A text long enough to wrap at\n"
     "  forty and beyond that too. More text.\n"
     "  \"\n"
     "}\n",
     kColumn40},
};

class RPythonFiles : public ::testing::TestWithParam<FileRow> {};

TEST_P(RPythonFiles, FormatsAndIsStable) {
    const FileRow& row = GetParam();
    const std::string expected = row.output.empty() ? row.input : row.output;
    for (const WrapMode& mode : row.modes) {
        SCOPED_TRACE("wrap kind " + std::to_string(static_cast<int>(mode.kind)) + " width " +
                     std::to_string(mode.width));
        const std::string once = format_text(row, row.input, mode);
        EXPECT_EQ(once, expected);
        if (!once.starts_with("error ")) {
            EXPECT_EQ(format_text(row, once, mode), once)
                << "formatting the output again changed it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RPythonFiles, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FileRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace core_r_python_files_golden_test
} // namespace tovrin
