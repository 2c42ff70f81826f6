// The clean and smudge streams, run in this process with standard input read
// from a file and both output streams written to files.

#include "git_filter/filter_stream.h"
#include "git_filter/round_trip.h"
#include "git_filter/text_file.h"
#include "git_test_repository.h"
#include "support/scratch_directory.h"

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_filter_stream_test {
namespace {

using testing::ScratchDirectory;

struct StreamRun {
    std::uint8_t status = 0;
    std::string out;
    std::string err;
    off_t input_consumed = 0; // bytes of standard input read
};

// Runs the stream with `input` on standard input, restoring the three
// standard descriptors afterwards.
StreamRun run_stream(const ScratchDirectory& scratch, const std::filesystem::path& path,
                     WrapMode wrap, const std::string& input) {
    const auto in_file = scratch.write("stdin", input);
    const auto out_file = scratch.root() / "stdout";
    const auto err_file = scratch.root() / "stderr";
    const int saved[3] = {::dup(0), ::dup(1), ::dup(2)};
    const int in = ::open(in_file.c_str(), O_RDONLY);
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    StreamRun run;
    run.status = run_git_filter_stream(path, wrap);
    run.input_consumed = ::lseek(0, 0, SEEK_CUR);
    for (int fd = 0; fd < 3; ++fd) {
        ::dup2(saved[fd], fd);
        ::close(saved[fd]);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    // Smudge may give bytes back that are not UTF-8.
    run.out = testing::file_bytes(out_file);
    run.err = testing::file_bytes(err_file);
    return run;
}

const WrapMode kSentence{WrapKind::Sentence, 0};

TEST(GitFilterStream, RefusesPathsThatAreNotMarkdownWithoutReadingInput) {
    ScratchDirectory scratch;
    for (const char* path : {"README", "notes.markdown", "config.yaml", "docs/x.py"}) {
        const StreamRun run = run_stream(scratch, path, kSentence, "Some text.\n");
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(run.out, "") << path;
        EXPECT_EQ(run.err, std::string(path) + ":1:1: error: unsupported Git filter path\n");
        EXPECT_EQ(run.input_consumed, 0) << path;
    }
}

TEST(GitFilterStream, CleanWrapsBySentenceAndSmudgeAtItsColumn) {
    ScratchDirectory scratch;
    // The configuration and the front matter both ask for other wrapping;
    // the filter's wrap mode holds against both.
    scratch.write("tovrin.toml", "[format]\nwrap = \"paragraph\"\n");
    const std::string body =
        "One sentence that is long enough to need wrapping at a narrow column. "
        "Another sentence follows it here.\n";
    const std::string input = "---\ntitle: x\n---\n\n" + body;

    for (const char* name : {"notes.MD", "report.Rmd", "report.rmd", "slides.QMD"}) {
        const StreamRun clean = run_stream(scratch, scratch.root() / name, kSentence, input);
        EXPECT_EQ(clean.status, 0) << name << clean.err;
        EXPECT_EQ(clean.out,
                  "---\ntitle: x\n---\n\n"
                  "One sentence that is long enough to need wrapping at a narrow column.\n"
                  "Another sentence follows it here.\n")
            << name;
    }

    const StreamRun at72 =
        run_stream(scratch, scratch.root() / "a.md", WrapMode{WrapKind::Column, 72}, body);
    EXPECT_EQ(at72.status, 0) << at72.err;
    EXPECT_EQ(at72.out, "One sentence that is long enough to need wrapping at a narrow column.\n"
                        "Another sentence follows it here.\n");
    const StreamRun at100 =
        run_stream(scratch, scratch.root() / "a.md", WrapMode{WrapKind::Column, 100}, body);
    EXPECT_EQ(at100.status, 0) << at100.err;
    EXPECT_EQ(at100.out,
              "One sentence that is long enough to need wrapping at a narrow column. Another "
              "sentence follows it\nhere.\n");
}

// What clean stores comes back through smudge and clean unchanged, for the
// shapes of real files that did not: lists nested four columns in, a quote
// whose nested item continues on a line of its own, strikethrough after a
// bracket, tight definition lists, and long images whose attribute blocks
// the column opens over lines.
TEST(GitFilterStream, CleanOfTheSmudgedFormIsTheStoredForm) {
    ScratchDirectory scratch;
    const std::filesystem::path path = scratch.root() / "a.md";
    const std::string cases[] = {
        "![](images/crossref.png){.border fig-alt=\"A drawing of an elephant. The caption "
        "'Figure 1: Elephant' is centered beneath it.\" width=\"100%\"}\n"
        "\n"
        "- ![](images/word-figure.png){fig-alt=\"A line drawing of an elephant.\"}\n"
        "- An [item](https://example.com/a/long/path){style=\"\" title=\"it's long\"}.\n",
        "- Fix the parser (#12)\n"
        "    - The memory use of long documents is much lower now, and the time taken by "
        "their parse as well.\n"
        "- Next item.\n",
        "3. Run the script to generate the companion file.\n"
        "    - Note: the script is vendored from an [internal repo](https://example.com/"
        "a/very/long/path/that/cannot/be/cut.sh) and should not be edited.\n",
        "> **Notes**\n"
        "> - It only works under TLS connections. Plain text is not supported.\n"
        "> - The server must support the protocol and choose it during negotiation.\n"
        ">   - The server must not have a bigger priority for the older protocol.\n",
        // Column wrapping never opens a strikethrough span over two lines.
        "That means elements are passed from the rightmost part of the selector to the "
        "leftmost (~~which would be `c`~~ of course `a`).\n",
        // A definition's lines after its first are written behind two
        // spaces, and read back as its text.
        "`knit()`\n"
        ": the main function in this package; knit input document and write output files "
        "to the disk\n"
        "\n"
        "`purl()`\n"
        ":   extract R code from the document and write it to a script of its own, one\n"
        "    chunk after another\n",
    };
    for (const std::string& input : cases) {
        SCOPED_TRACE(input);
        const auto clean = format_filter_text(path, input, kSentence);
        ASSERT_TRUE(clean) << clean.error();
        const auto smudged = format_filter_text(path, *clean, WrapMode{WrapKind::Column, 40});
        ASSERT_TRUE(smudged) << smudged.error();
        EXPECT_NE(*smudged, *clean); // the column form is another text
        const auto clean_again = format_filter_text(path, *smudged, kSentence);
        ASSERT_TRUE(clean_again) << clean_again.error();
        EXPECT_EQ(*clean_again, *clean);
    }
}

TEST(GitFilterStream, InputErrorsAreDiagnosticLines) {
    ScratchDirectory scratch;
    const StreamRun run = run_stream(scratch, "a.md", kSentence, "ok \xFF\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "a.md:1:1: error: invalid UTF-8: invalid utf-8 sequence of 1 bytes from index 3\n");
}

// What smudge cannot format it writes back unchanged, with the reason on
// standard error, so that a checkout never stops half way; clean keeps
// refusing it. Conflict markers pass through both.
TEST(GitFilterStream, TextsKeptAsRead) {
    ScratchDirectory scratch;
    const std::string conflict = "# N\n\n<<<<<<< HEAD\nPara A.\n=======\nPara O.\n>>>>>>> o\n";
    const std::string diff3 = "<<<<<<<<<< ours\nA\n|||||||||| base\nB\n==========\nC\n"
                              ">>>>>>>>>> theirs\n";
    const WrapMode column{WrapKind::Column, 72};
    struct Case {
        const char* name;
        std::filesystem::path path;
        WrapMode wrap;
        std::string input;
        std::uint8_t status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"smudge of bytes that are not UTF-8", "a.md", column, "ok \xFF\n", 0,
         "a.md:1:1: note: invalid UTF-8: invalid utf-8 sequence of 1 bytes from index 3; kept "
         "as read\n"},
        {"smudge of a name that is not Markdown", "README", column, "Some. Text.\n", 0,
         "README:1:1: note: unsupported Git filter path; kept as read\n"},
        {"smudge under a broken configuration", scratch.root() / "bad" / "a.md", column,
         "Some. Text.\n", 0, ""},
        {"smudge of conflict markers", "n.md", column, conflict, 0,
         "n.md:3:1: note: file holds Git conflict markers; kept as read\n"},
        {"clean of conflict markers", "n.md", kSentence, conflict, 0,
         "n.md:3:1: note: file holds Git conflict markers; kept as read\n"},
        {"clean of diff3 markers of another size", "n.md", kSentence, diff3, 0,
         "n.md:1:1: note: file holds Git conflict markers; kept as read\n"},
    };
    scratch.write("bad/tovrin.toml", "this is not toml\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StreamRun run = run_stream(scratch, c.path, c.wrap, c.input);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.input);
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        } else {
            EXPECT_NE(run.err.find("invalid tovrin.toml"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("; kept as read\n"), std::string::npos) << run.err;
        }
    }
    // Lines like markers that do not make a conflict are formatted.
    const StreamRun heading =
        run_stream(scratch, "h.md", kSentence, "Title\n=======\n\nAlpha. Beta.\n");
    EXPECT_EQ(heading.out, "# Title\n\nAlpha.\nBeta.\n");
    EXPECT_EQ(heading.err, "");
}

} // namespace
} // namespace git_filter_filter_stream_test
} // namespace tovrin
