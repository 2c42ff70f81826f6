// The git-filter commands end to end: the built tovrin run as a user runs it,
// in temporary repositories with the real git, Git itself running the
// configured driver on "git add" and "git checkout". A stub git on PATH
// stands in for a failing or missing git.

#include "git_filter/git_process.h"
#include "git_test_repository.h"
#include "platform/child_process.h"
#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_commands_integration_test {
namespace {

namespace fs = std::filesystem;
using testing::GitTestRepository;
using testing::ScratchDirectory;
using namespace std::string_literals;

using testing::file_bytes;
using testing::git_in;
using testing::run_tovrin;
using testing::ToolRun;
using testing::write_script;

// The filter driver's values in the local configuration, "" when none is set.
std::string local_filter_config(const fs::path& directory) {
    // git config exits with a failure status when no key matches the expression. That status is
    // not looked at here, so "nothing configured" comes back as empty output. The expression
    // covers merge.* as well as filter.*, because the setup also sets merge.renormalize.
    auto result =
        run_git_child(directory, {"config", "--local", "--get-regexp", "^(filter|merge)\\."});
    EXPECT_TRUE(result);
    // The substitute text differs from "", so a git that could not be run is never mistaken for an
    // empty configuration by a caller that compares with "".
    return result ? result->standard_output : "<no git>";
}

// Markdown as people write it, and its repository (clean) and checkout
// (smudge at 72) forms.
const std::string kGuideAsWritten =
    "# Guide\n\nFirst sentence of the guide. The second sentence is long enough to need "
    "wrapping at the column of seventy-two characters.\n";
// The clean form puts each sentence on a line of its own, whatever its length. The second sentence
// is longer than 72 characters and is still not broken.
const std::string kGuideClean =
    "# Guide\n\nFirst sentence of the guide.\nThe second sentence is long enough to need "
    "wrapping at the column of seventy-two characters.\n";
// The first wrapped line ends at "need" with 71 characters, and adding " wrapping" would make 80,
// past the limit of 72. The sentence break after "guide." is gone, since the smudge form fills
// lines regardless of sentences.
const std::string kGuideSmudged =
    "# Guide\n\nFirst sentence of the guide. The second sentence is long enough to need\n"
    "wrapping at the column of seventy-two characters.\n";

// At 17 characters the text fits on one line at the columns used here, so its smudged form is the
// same as the text as written. That is why tests compare the checked-out file with kShortAsWritten
// and need no third constant.
const std::string kShortAsWritten = "Short. Text here.\n";
const std::string kShortClean = "Short.\nText here.\n";

// A name Git quotes in its line form and whose characters are glob syntax.
const std::string kOddName = "docs/ü [x]*.md";

// The order and the final line break matter, because the tests compare whole files with this text.
// Its four lines are also the 4 in the messages about new attribute patterns.
const std::string kDefaultAttributes = "*.md filter=tovrin-md\n*.qmd filter=tovrin-md\n"
                                       "*.Rmd filter=tovrin-md\n*.rmd filter=tovrin-md\n";

// A repository with two Markdown files as people write them and a text file,
// committed.
void fill_repository(const GitTestRepository& repo) {
    repo.write("README.md", kGuideAsWritten);
    repo.write(kOddName, kShortAsWritten);
    // No default pattern matches this name, so the file shows whether a command touches more than
    // Markdown. It is also why the counts in the messages are 2 and not 3.
    repo.write("notes.txt", "Not Markdown. Left alone.\n");
    repo.commit_all("initial");
}

// Everything a rollback must restore: the bytes of every working-tree file,
// of .git/config, the index entries and the status.
std::map<std::string, std::string> repository_snapshot(const GitTestRepository& repo) {
    std::map<std::string, std::string> snapshot;
    for (auto it = fs::recursive_directory_iterator(repo.top()); it != fs::end(it); ++it) {
        // Skipping the entry alone would not be enough: the iterator would still descend into
        // .git, whose objects and logs change with ordinary git runs. The call must come before
        // the iterator is advanced.
        if (it->path().filename() == ".git") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) {
            snapshot[fs::relative(it->path(), repo.top()).string()] = file_bytes(it->path());
        }
    }
    // The angle brackets set these entries apart from the relative paths used as the other keys.
    // Only the configuration and the index are taken from .git, so a change to
    // .git/info/attributes does not show in a snapshot and needs a check of its own.
    snapshot["<.git/config>"] = file_bytes(repo.top() / ".git" / "config");
    snapshot["<index>"] = git_in(repo.top(), {"ls-files", "-s"});
    snapshot["<status>"] = git_in(repo.top(), {"status", "--porcelain"});
    return snapshot;
}

// Adopt has to leave two different forms behind: one sentence per line in the index and wrapped
// text in the working tree. The test reads both sides separately, then asks Git whether it
// considers them equal, and finally commits and lets check confirm the stored blobs.
TEST(GitFilterCommands, AdoptStagesCleanFormAndLeavesCheckoutForm) {
    GitTestRepository repo;
    fill_repository(repo);
    const std::string top = repo.top().string();

    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", top});
    EXPECT_EQ(adopt.err, "");
    EXPECT_EQ(adopt.out, "Adopted tovrin Git filter in " + top +
                             "\n"
                             "Updated .gitattributes with 4 new attribute pattern(s)\n"
                             "Staged .gitattributes and 2 normalized Markdown file(s).\n"
                             "\n"
                             "Review and commit with:\n"
                             "  git diff --cached\n"
                             "  git commit -m \"Normalize Markdown with tovrin Git filter\"\n");
    EXPECT_EQ(adopt.status, 0);

    EXPECT_EQ(file_bytes(repo.top() / ".gitattributes"), kDefaultAttributes);
    // The ":path" form prints the staged blob as it is stored, without the smudge step, so this
    // sees the clean form even though the driver is now configured.
    EXPECT_EQ(git_in(repo.top(), {"show", ":README.md"}), kGuideClean);
    EXPECT_EQ(git_in(repo.top(), {"show", ":0:" + kOddName}), kShortClean);
    EXPECT_EQ(git_in(repo.top(), {"show", ":notes.txt"}), "Not Markdown. Left alone.\n");
    EXPECT_EQ(file_bytes(repo.top() / "README.md"), kGuideSmudged);
    EXPECT_EQ(file_bytes(repo.top() / kOddName), kShortAsWritten);
    // Staged, nothing left unstaged: Git reads the smudged files back as the
    // staged blobs.
    EXPECT_EQ(git_in(repo.top(), {"diff", "--name-only"}), "");
    // With -z Git prints names raw and ends each with a NUL, which keeps the non-ASCII name
    // unquoted. The expected text needs the s suffix: as a plain C string it would end at the
    // first embedded NUL.
    EXPECT_EQ(git_in(repo.top(), {"diff", "--cached", "--name-only", "-z"}),
              ".gitattributes\0README.md\0"s + kOddName + '\0');
    // The letter in the first column means a staged change, and the blank in the second means that
    // the working-tree file matches the index. Only the new attributes file is an A, since the
    // Markdown files were committed before.
    EXPECT_EQ(git_in(repo.top(), {"status", "--porcelain", "--untracked-files=no", "-z"}),
              "A  .gitattributes\0M  README.md\0"s + "M  " + kOddName + '\0');

    // The committed files round-trip.
    repo.git("commit -q -m adopt");
    const ToolRun check = run_tovrin({"git-filter", "check", "--repo", top});
    EXPECT_EQ(check.out, "tovrin Git filter check passed for 2 Markdown file(s).\n");
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, 0);
}

// Real files whose column form did not come back to their sentences, one of
// each kind: adopt checks the round trip of every file and takes them all.
TEST(GitFilterCommands, AdoptTakesFilesOfTheShapesThatOnceFailedTheRoundTrip) {
    GitTestRepository repo;
    repo.write("nested.md",
               "- Fix the parser (#12)\n"
               "    - The memory use of long documents is much lower now, and the time taken "
               "by their parse as well.\n"
               "- Next item.\n");
    repo.write("quote.md",
               "> **Notes**\n"
               "> - It only works under TLS connections. Plain text is not supported.\n"
               "> - The server must support the protocol and choose it during negotiation.\n"
               ">   - The server must not have a bigger priority for the older protocol.\n");
    repo.write("struck.md",
               "That means elements are passed from the rightmost part of the selector to the "
               "leftmost (~~which would be `c`~~ of course `a`).\n");
    repo.write("terms.Rmd",
               "`knit()`\n"
               ": the main function in this package; knit input document and write output "
               "files to the disk, one after another\n");
    repo.commit_all("initial");
    const std::string top = repo.top().string();
    // Column 40 makes the long lines of all four files wrap, so each one really passes through a
    // changed form on its way back. With lines left whole, the round trip would have little to
    // undo.
    const ToolRun adopt =
        run_tovrin({"git-filter", "adopt", "--repo", top, "--markdown-wrap-at-column", "40"});
    EXPECT_EQ(adopt.err, "");
    EXPECT_EQ(adopt.status, 0);
    repo.git("commit -q -m adopt");
    const ToolRun check = run_tovrin({"git-filter", "check", "--repo", top});
    EXPECT_EQ(check.out, "tovrin Git filter check passed for 4 Markdown file(s).\n");
    EXPECT_EQ(check.status, 0);
    // An empty status after the commit means that Git, running clean on the wrapped files, gets
    // exactly the committed blobs. A file that came back differently would be listed as modified.
    EXPECT_EQ(git_in(repo.top(), {"status", "--porcelain"}), "");
}

// This follows one file through a second checkout: cloned in the stored form, rewritten by join,
// edited and staged through clean, then deleted and checked out again through smudge. Each step
// starts from the state the previous one left, so the order cannot be changed.
TEST(GitFilterCommands, JoinedCloneRunsTheDriverOnAddAndCheckout) {
    GitTestRepository repo;
    fill_repository(repo);
    const std::string top = repo.top().string();
    ASSERT_EQ(run_tovrin({"git-filter", "adopt", "--repo", top}).status, 0);
    repo.git("commit -q -m adopt");

    const fs::path clone = repo.scratch().root() / "clone";
    git_in(repo.scratch().root(), {"clone", "-q", top, clone.string()});
    // Local configuration is not carried over by a clone, so the identity has to be set again for
    // the commit made further down.
    git_in(clone, {"config", "user.name", "Tester"});
    git_in(clone, {"config", "user.email", "tester@example.com"});
    // Without the driver a fresh clone holds the repository form.
    ASSERT_EQ(file_bytes(clone / "README.md"), kGuideClean);

    const ToolRun join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    EXPECT_EQ(join.err, "");
    EXPECT_EQ(join.out, "Joined tovrin Git filter in " + clone.string() +
                            "\nConfigured local filter driver and checked 2 committed "
                            "Markdown file(s).\n");
    EXPECT_EQ(join.status, 0);
    EXPECT_EQ(file_bytes(clone / "README.md"), kGuideSmudged);
    EXPECT_EQ(file_bytes(clone / kOddName), kShortAsWritten);
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), "");
    // Git replaces %f with the path of the file it is filtering. Join was called without a column,
    // so the 72 in the command is the default, and it is the width that kGuideSmudged is wrapped
    // at.
    EXPECT_EQ(git_in(clone, {"config", "--local", "--get", "filter.tovrin-md.smudge"}),
              std::string(TOVRIN_BINARY) +
                  " git-filter smudge --stdin-filename=%f --markdown-wrap-at-column 72\n");

    // git add runs clean: an edit wrapped by hand is stored one sentence per
    // line.
    const std::string edited = kGuideSmudged + "\nAn added paragraph. It has\ntwo sentences.\n";
    {
        // The inner block closes the stream, and so writes its buffer out, before git add reads
        // the file.
        std::ofstream out(clone / "README.md", std::ios::binary | std::ios::trunc);
        out << edited;
    }
    git_in(clone, {"add", "README.md"});
    // The hand-made break after "It has" disappears and the sentence break appears in its place.
    // The guide itself returns to kGuideClean although the edit started from the wrapped text.
    EXPECT_EQ(git_in(clone, {"show", ":README.md"}),
              kGuideClean + "\nAn added paragraph.\nIt has two sentences.\n");

    // git checkout runs smudge: the file comes back wrapped at the column.
    git_in(clone, {"commit", "-q", "-m", "edit"});
    // Git leaves an unchanged file alone on checkout. Deleting it first forces Git to write it
    // again and therefore to run smudge.
    fs::remove(clone / "README.md");
    git_in(clone, {"checkout", "--", "README.md"});
    EXPECT_EQ(file_bytes(clone / "README.md"),
              kGuideSmudged + "\nAn added paragraph. It has two sentences.\n");
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), "");
}

// The refusals are reached one after the other in the same repositories, so each cause must be
// removed before the next is tried. A leftover change in notes.txt, for example, would give the
// message about a dirty tree instead of the one about the upstream.
TEST(GitFilterCommands, JoinRefusals) {
    GitTestRepository repo;
    fill_repository(repo);
    const std::string top = repo.top().string();

    // No shared attributes yet.
    ToolRun join = run_tovrin({"git-filter", "join", "--repo", top});
    EXPECT_EQ(join.err, "error: " + top +
                            "/.gitattributes is missing: this branch has no adoption of the "
                            "tovrin Git filter. Run tovrin git-filter join on a branch that has "
                            "it, or merge that branch into this one first.\n");
    EXPECT_EQ(join.status, 1);

    ASSERT_EQ(run_tovrin({"git-filter", "adopt", "--repo", top}).status, 0);
    repo.git("commit -q -m adopt");
    const fs::path clone = repo.scratch().root() / "clone";
    git_in(repo.scratch().root(), {"clone", "-q", top, clone.string()});

    // Uncommitted changes: the status lines follow the message as Git printed
    // them. Untracked files do not count.
    {
        std::ofstream out(clone / "scratch.txt");
        out << "x\n";
    }
    // The original bytes are kept so that the tracked file can be put back exactly. The untracked
    // scratch.txt stays for the rest of the test.
    const std::string notes = file_bytes(clone / "notes.txt");
    {
        std::ofstream out(clone / "notes.txt", std::ios::app);
        out << "x\n";
    }
    join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    // The message ends in two line breaks: one belongs to the status line as Git printed it, the
    // other ends the error. The blank in front of M is part of Git's format and means changed but
    // not staged.
    EXPECT_EQ(join.err, "error: working tree is not clean; commit or stash changes first\n"
                        " M notes.txt\n\n");
    EXPECT_EQ(join.status, 1);
    {
        std::ofstream out(clone / "notes.txt", std::ios::trunc);
        out << notes;
    }

    // Two commits behind the upstream: nothing is changed.
    repo.write("other.txt", "1\n");
    repo.commit_all("one");
    repo.write("other.txt", "2\n");
    repo.commit_all("two");
    // Fetching moves only the remote-tracking branch. The clone's own branch stays where it was,
    // which puts it two commits behind without touching its files.
    git_in(clone, {"fetch", "-q"});
    join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    EXPECT_EQ(join.err, "error: branch is behind upstream. Run git pull --ff-only first, then run "
                        "tovrin git-filter join.\n");
    EXPECT_EQ(join.status, 1);
    EXPECT_EQ(local_filter_config(clone), "") << "join changed the configuration before refusing";
}

TEST(GitFilterCommands, CheckFailures) {
    struct Case {
        const char* name;
        std::string attributes; // empty: no .gitattributes
        std::string readme;
        // The top-level directory exists only once the case has its repository, so the table holds
        // a marker that the loop replaces.
        std::string expected_error; // after "error: "; "{top}" stands for the top-level directory
    };
    // The file with the odd name is committed in an unclean form in every row, but only the last
    // one reports it. The first row stops at the attributes, the second finds no matching file and
    // the third stops at the undecodable README.md. In the last row the suggested git add command
    // leaves README.md bare and puts the odd name in single quotes, so that the shell neither
    // splits it nor expands it.
    const std::vector<Case> cases = {
        {"attributes without the filter", "*.txt text\n", kGuideClean,
         "{top}/.gitattributes does not contain filter=tovrin-md; run tovrin git-filter adopt in "
         "the maintainer checkout first"},
        {"filter assigned to no tracked file", "*.qmd filter=tovrin-md\n", kGuideClean,
         "no tracked Markdown files match filter=tovrin-md"},
        {"stored file not UTF-8", kDefaultAttributes, "A\xff\n",
         "git output was not UTF-8: invalid utf-8 sequence of 1 bytes from index 1"},
        {"stored files not in clean form", kDefaultAttributes, kGuideAsWritten,
         "README.md: roundtrip failure: clean(smudge(blob)) != blob\n" + kOddName +
             ": roundtrip failure: clean(smudge(blob)) != blob\n"
             "These files were committed without the filter: what they hold is not the "
             "filter's stored form, and every clone with the filter shows them as modified. In "
             "a clone where the filter is set up, store them again and commit:\n"
             "  git add --renormalize -- README.md 'docs/\xC3\xBC [x]*.md'\n"
             "  git commit -m \"Store Markdown in the tovrin filter's form\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitTestRepository repo;
        repo.write(".gitattributes", c.attributes);
        repo.write("README.md", c.readme);
        repo.write(kOddName, kShortAsWritten);
        // No filter driver is configured in this repository, so Git stores the bytes just as
        // written. That is how blobs that are not in clean form get committed under attributes
        // that name the filter.
        repo.commit_all();
        const std::string top = repo.top().string();
        std::string expected = c.expected_error;
        // The marker is five characters long and is looked for only at the start of the text,
        // which is the only place where the table uses it.
        if (expected.rfind("{top}", 0) == 0) {
            expected.replace(0, 5, top);
        }
        const ToolRun check = run_tovrin({"git-filter", "check", "--repo", top});
        EXPECT_EQ(check.out, "");
        EXPECT_EQ(check.err, "error: " + expected + "\n");
        EXPECT_EQ(check.status, 1);
    }
}

TEST(GitFilterCommands, CheckFindsConfigurationAtTheTopWhereverItRuns) {
    // Git runs the driver from the top-level directory with the relative
    // path; the check must see the same configuration from a subdirectory.
    // A broken tovrin.toml at the top makes the difference visible.
    GitTestRepository repo;
    repo.write(".gitattributes", kDefaultAttributes);
    repo.write("README.md", kGuideClean);
    repo.write("tovrin.toml", "this is not toml\n");
    repo.commit_all();
    // The path is counted from the scratch root, so the test depends on the repository being the
    // "repo" directory there.
    const fs::path sub = repo.scratch().make_directory("repo/sub");

    const ToolRun check = run_tovrin({"git-filter", "check", "--repo", sub.string()});
    // Only the start is compared, since the parser's own message follows. The bare "tovrin.toml"
    // in it shows that the file was found relative to the top and not to the subdirectory.
    EXPECT_EQ(check.err.rfind("error: tovrin.toml:1:1: error: invalid tovrin.toml: ", 0), 0u)
        << check.err;
    EXPECT_EQ(check.status, 1);
}

// Git stores a link as its target path, not as the content behind it. Here link.md matches the
// *.md pattern, so rewriting it like an ordinary file would either change a file outside the
// repository or replace the link with a regular file. The last two checks cover these two
// outcomes.
TEST(GitFilterCommands, TrackedLinksNamedLikeMarkdownAreLeftAlone) {
    GitTestRepository repo;
    const fs::path outside = repo.scratch().write("outside.md", kGuideAsWritten);
    repo.write("README.md", kGuideAsWritten);
    fs::create_symlink(outside, repo.top() / "link.md");
    repo.commit_all();

    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
    EXPECT_EQ(adopt.err, "");
    // README.md is the one file counted, although link.md matches the pattern too.
    EXPECT_NE(adopt.out.find("Staged .gitattributes and 1 normalized Markdown file(s)."),
              std::string::npos)
        << adopt.out;
    EXPECT_EQ(adopt.status, 0);
    EXPECT_EQ(file_bytes(outside), kGuideAsWritten);
    EXPECT_TRUE(fs::is_symlink(repo.top() / "link.md"));
}

TEST(GitFilterCommands, TeardownLeavesAFileDeletedInTheWorkingTreeDeleted) {
    GitTestRepository repo;
    fill_repository(repo);
    const std::string top = repo.top().string();
    ASSERT_EQ(run_tovrin({"git-filter", "setup", "--repo", top}).status, 0);
    // The file is deleted but still in the index, so teardown meets a tracked Markdown file with
    // nothing to read. Writing the stored form back here would undo the user's deletion.
    fs::remove(repo.top() / "README.md");

    const ToolRun teardown = run_tovrin({"git-filter", "teardown", "--repo", top});
    EXPECT_EQ(teardown.err, "");
    EXPECT_NE(teardown.out.find("stay as they are:\n  README.md\n"), std::string::npos)
        << teardown.out;
    EXPECT_EQ(teardown.status, 0);
    EXPECT_FALSE(fs::exists(repo.top() / "README.md"));
}

TEST(GitFilterCommands, SetupAndTeardownTouchOnlyLocalFiles) {
    GitTestRepository repo;
    repo.write("README.md", kGuideAsWritten);
    repo.write(kOddName, kShortAsWritten);
    // Files last written well before they were staged: Git then trusts the
    // saved file times and would call them unchanged without running the
    // filter. Teardown must judge them by their contents all the same.
    const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The times must be set before the commit, because Git records them in the index when it
    // stages the files.
    fs::last_write_time(repo.top() / "README.md", an_hour_ago);
    fs::last_write_time(repo.top() / kOddName, an_hour_ago);
    repo.commit_all("initial");
    const std::string top = repo.top().string();
    const fs::path attributes = repo.top() / ".git" / "info" / "attributes";
    // Git may create this file from its template when it makes a repository. Its earlier content
    // is kept so that the later checks allow for both cases: setup must append to it, and teardown
    // must give it back unchanged.
    const std::string attributes_before = fs::exists(attributes) ? file_bytes(attributes) : "";

    const auto setup_text = [&](int added) {
        return "Configured tovrin Git filter in " + top + "\nUpdated " + attributes.string() +
               " with " + std::to_string(added) +
               " new attribute pattern(s)\n"
               "\n"
               "Next step:\n"
               "  git add --renormalize .\n"
               "\n"
               "Undo:\n"
               "  Temporarily stage one file exactly as it appears in the working tree:\n"
               "    git -c filter.tovrin-md.clean=cat add <path>\n"
               "  Permanently remove this local setup:\n"
               "    tovrin git-filter teardown\n"
               "\n"
               "Per-file control:\n"
               "  Add later Git attribute lines to .git/info/attributes or .gitattributes:\n"
               "    NEWS.md -filter\n"
               "  Then use the normal formatter for that file, for example:\n"
               "    tovrin format --wrap 60 NEWS.md\n"
               "  Use <!-- fmt: skip file --> inside a Markdown file to leave its contents "
               "untouched.\n";
    };
    ToolRun setup =
        run_tovrin({"git-filter", "setup", "--repo", top, "--markdown-wrap-at-column", "60"});
    EXPECT_EQ(setup.err, "");
    EXPECT_EQ(setup.out, setup_text(4));
    EXPECT_EQ(setup.status, 0);
    EXPECT_EQ(file_bytes(attributes), attributes_before + kDefaultAttributes);
    EXPECT_FALSE(fs::exists(repo.top() / ".gitattributes"));

    // A repeated setup succeeds and reports 0 new patterns, and the attributes file keeps its
    // single set of lines.
    setup = run_tovrin({"git-filter", "setup", "--repo", top, "--markdown-wrap-at-column", "60"});
    EXPECT_EQ(setup.out, setup_text(0));
    EXPECT_EQ(file_bytes(attributes), attributes_before + kDefaultAttributes);

    const auto teardown_text = [&](int unset, int removed) {
        return "Removed tovrin Git filter setup from " + top + "\nUnset " + std::to_string(unset) +
               " local Git config value(s)\nRemoved " + std::to_string(removed) +
               " tovrin attribute pattern(s) from " + attributes.string() +
               "\nWrote 0 unmodified Markdown file(s) back in their stored form.\n";
    };
    ToolRun teardown = run_tovrin({"git-filter", "teardown", "--repo", top});
    EXPECT_EQ(teardown.err, "");
    // Nothing was staged through the filter: the files as written are not
    // its stored form, and stay as they are.
    EXPECT_EQ(teardown.out,
              teardown_text(4, 4).substr(0, teardown_text(4, 4).size() - 1) +
                  "\n\nThese Markdown files differ from their stored form and stay as they are:\n"
                  "  README.md\n  " +
                  kOddName +
                  "\nStaged now, a file is stored as the working tree holds it. To store one in "
                  "the filter's form, run:\n"
                  "  tovrin git-filter clean --stdin-filename=FILE < FILE > FILE.new && mv "
                  "FILE.new FILE\n");
    // Files that stay in their differing form are reported but are not a failure.
    EXPECT_EQ(teardown.status, 0);
    EXPECT_EQ(file_bytes(attributes), attributes_before);
    EXPECT_EQ(local_filter_config(repo.top()), "");

    // With nothing left to remove, teardown still succeeds and reports zeros, and its list of
    // differing files is gone, so running it twice does no harm to the result.
    teardown = run_tovrin({"git-filter", "teardown", "--repo", top});
    EXPECT_EQ(teardown.out, teardown_text(0, 0));
    EXPECT_EQ(teardown.status, 0);
}

TEST(GitFilterCommands, SetupWithNamedFilesSelectsExactlyThoseFiles) {
    GitTestRepository repo;
    repo.write("README.md", kGuideClean);
    repo.write("docs/ü [x].md", kShortClean);
    repo.write("docs/ü x.md", kShortClean); // would match "ü [x].md" as a glob
    repo.commit_all();
    // The file names on the command line are relative to the current directory, while the patterns
    // and messages use paths from the top. From inside docs, "ü [x].md" is therefore reported as
    // "docs/ü [x].md".
    testing::CurrentDirectoryGuard cwd(repo.top() / "docs");

    const ToolRun setup = run_tovrin({"git-filter", "setup", "ü [x].md"});
    // A name with a blank is refused; the glob characters are not the problem.
    EXPECT_EQ(setup.err, "error: docs/ü [x].md: path contains whitespace; add this Git attribute "
                         "manually\n");
    EXPECT_EQ(setup.status, 1);

    repo.write("docs/ü[x]*.md", kShortClean);
    repo.write("docs/üx-.md", kShortClean); // would match "ü[x]*.md" as a glob
    repo.commit_all("more");
    ASSERT_EQ(run_tovrin({"git-filter", "setup", "ü[x]*.md"}).status, 0);
    // With -z the output is a flat run of path, attribute and value, each ended by a NUL.
    // Unescaped, the pattern would also take "docs/üx-.md": [x] matches the x and * matches the
    // hyphen. "unspecified" for that file shows that the special characters were escaped.
    EXPECT_EQ(
        git_in(repo.top(), {"check-attr", "-z", "filter", "--", "docs/ü[x]*.md", "docs/üx-.md"}),
        "docs/ü[x]*.md\0filter\0tovrin-md\0docs/üx-.md\0filter\0unspecified\0"s);
}

TEST(GitFilterCommands, AdoptRollsBackToTheExactBytesAfterFailures) {
    // A driver that Git runs but that does not clean (it copies), so the
    // staged blobs are not in clean form; its smudge marks what it writes, so
    // that a rollback which let Git smudge the user's files would show.
    const std::string stub_body =
        "if [ \"$2\" = smudge ]; then cat; echo '<!-- stub smudge -->'; else cat; fi\n";
    struct Case {
        const char* name;
        std::string attributes;     // committed .gitattributes
        std::string readme;         // committed README.md
        std::string expected_error; // after "error: "
    };
    // In the first row the copying clean step stages the guide as written, which is not the
    // filter's form. In the second the stored text is already clean, but smudge adds its marker
    // line and the copying clean step keeps it, so the file reads back different from the staged
    // blob and is listed as unstaged.
    const std::vector<Case> cases = {
        {"round trip fails", "*.txt text\n", kGuideAsWritten,
         "README.md: roundtrip failure: clean(smudge(blob)) != blob\n"
         "Rolled back tovrin Git filter adoption."},
        // The committed attributes already name the filter, so restoring the
        // working tree while the driver is still configured would smudge.
        {"smudged files do not read back as staged", kDefaultAttributes, kGuideClean,
         "checkout form is not clean after smudge\nunstaged files:\nREADME.md\n\n"
         "Rolled back tovrin Git filter adoption."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitTestRepository repo;
        // Git calls the driver as "stub-tovrin git-filter smudge ...", so the first argument is
        // git-filter and the second is the one the script tests.
        const fs::path stub = write_script(repo.scratch().root() / "stub-tovrin", stub_body);
        repo.write(".gitattributes", c.attributes);
        repo.write("README.md", c.readme);
        repo.write("notes.txt", "text\n");
        repo.commit_all();
        const auto before = repository_snapshot(repo);

        const ToolRun adopt = run_tovrin(
            {"git-filter", "adopt", "--repo", repo.top().string(), "--tovrin", stub.string()});
        EXPECT_EQ(adopt.out, "");
        EXPECT_EQ(adopt.err, "error: " + c.expected_error + "\n");
        EXPECT_EQ(adopt.status, 1);
        // A marker line left in README.md, a remaining filter setting or a different staged blob
        // would each make the two maps differ.
        EXPECT_EQ(repository_snapshot(repo), before);
    }
}

TEST(GitFilterCommands, AdoptWithoutMarkdownRemovesTheNewAttributesFile) {
    GitTestRepository repo;
    repo.write("notes.txt", "text\n");
    repo.commit_all();
    // Taken before adopt, this snapshot has no entry for .gitattributes, so a file left behind
    // would show as an additional key.
    const auto before = repository_snapshot(repo);

    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
    EXPECT_EQ(adopt.err, "error: no tracked Markdown files match filter=tovrin-md\n"
                         "Rolled back tovrin Git filter adoption.\n");
    EXPECT_EQ(adopt.status, 1);
    EXPECT_FALSE(fs::exists(repo.top() / ".gitattributes"));
    EXPECT_EQ(repository_snapshot(repo), before);
}

TEST(GitFilterCommands, AdoptRefusesAnExistingSetupBeforeChangingAnything) {
    GitTestRepository repo;
    repo.write("README.md", kGuideClean);
    repo.commit_all();
    const std::string top = repo.top().string();
    ASSERT_EQ(run_tovrin({"git-filter", "setup", "--repo", top}).status, 0);
    const auto before = repository_snapshot(repo);

    ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", top});
    // There is no "Rolled back" line here, unlike in the errors of a started adoption: the refusal
    // comes before there is anything to undo.
    EXPECT_EQ(adopt.err, "error: existing local Git filter config filter.tovrin-md.clean is set; "
                         "run tovrin git-filter teardown first\n");
    EXPECT_EQ(adopt.status, 1);
    EXPECT_EQ(repository_snapshot(repo), before);

    // With the driver gone, the filter lines of the local attributes file
    // still stop it.
    git_in(repo.top(), {"config", "--local", "--remove-section", "filter.tovrin-md"});
    git_in(repo.top(), {"config", "--local", "--unset", "merge.renormalize"});
    adopt = run_tovrin({"git-filter", "adopt", "--repo", top});
    EXPECT_EQ(adopt.err, "error: " + top +
                             "/.git/info/attributes already contains tovrin filter attributes; "
                             "run tovrin git-filter teardown first\n");
    EXPECT_EQ(adopt.status, 1);
}

// A Markdown file outside a sparse checkout has no working-tree copy to
// rewrite, so adopt would stage a partly normalised repository and report
// success: it must refuse before changing anything.
TEST(GitFilterCommands, AdoptRefusesASparseCheckoutChangingNothing) {
    const std::string advice = "; run git sparse-checkout disable first\n";
    struct Case {
        const char* name;
        std::string make_sparse;    // git arguments, through sh
        std::string expected_error; // after "error: "
    };
    // In cone mode the files at the top level always stay checked out, so "set docs" leaves only
    // far/away.md outside, which gives the count of 1. With "set docs far" no Markdown file is
    // missing, yet adopt still refuses, this time without a count. The third row has no sparse
    // checkout at all, only the mark on a single file, and gets its own advice.
    const std::vector<Case> cases = {
        {"Markdown outside the cone", "sparse-checkout set docs",
         "cannot adopt in a sparse checkout: 1 Markdown file(s) are outside the checkout" + advice},
        {"every Markdown file inside the cone", "sparse-checkout set docs far",
         "cannot adopt in a sparse checkout" + advice},
        {"skip-worktree bit set by hand", "update-index --skip-worktree README.md",
         "cannot adopt: these files are marked skip-worktree (git ls-files -v):\n  README.md\n"
         "The filter would not see their edits. Clear the mark first: git update-index "
         "--no-skip-worktree -- README.md\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitTestRepository repo;
        fill_repository(repo);
        repo.write("far/away.md", kGuideAsWritten);
        repo.commit_all("far");
        repo.git(c.make_sparse);
        const auto before = repository_snapshot(repo);
        // The tag S marks a skip-worktree entry. The snapshot lists entries without this flag, so
        // the tags are compared separately to show that adopt left the marks in place.
        const std::string tags = git_in(repo.top(), {"ls-files", "-t"});

        const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
        EXPECT_EQ(adopt.out, "");
        // The expected texts in this table already end in a line break, so none is added here.
        EXPECT_EQ(adopt.err, "error: " + c.expected_error);
        EXPECT_EQ(adopt.status, 1);
        EXPECT_EQ(repository_snapshot(repo), before);
        EXPECT_EQ(git_in(repo.top(), {"ls-files", "-t"}), tags);
        EXPECT_FALSE(fs::exists(repo.top() / ".gitattributes"));
    }
}

// check and join would prove only the files inside a sparse checkout; they
// refuse when a filtered file is outside it, and not for other files.
TEST(GitFilterCommands, CheckAndJoinRefuseFilteredFilesOutsideTheCheckout) {
    GitTestRepository repo;
    fill_repository(repo);
    repo.write("far/away.md", kGuideAsWritten);
    repo.commit_all("far");
    const std::string top = repo.top().string();
    ASSERT_EQ(run_tovrin({"git-filter", "adopt", "--repo", top}).status, 0);
    repo.git("commit -q -m adopt");

    // A skipped file the filter does not apply to changes nothing.
    repo.git("update-index --skip-worktree notes.txt");
    ToolRun check = run_tovrin({"git-filter", "check", "--repo", top});
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.status, 0);
    // The mark is cleared again, so the repository has no skipped files left when the clone is
    // made from it.
    repo.git("update-index --no-skip-worktree notes.txt");

    const fs::path clone = repo.scratch().root() / "clone";
    git_in(repo.scratch().root(), {"clone", "-q", top, clone.string()});
    // The cone keeps README.md and the file in docs and leaves out far/away.md, the one filtered
    // file counted in both refusals.
    git_in(clone, {"sparse-checkout", "set", "docs"});

    check = run_tovrin({"git-filter", "check", "--repo", clone.string()});
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "error: cannot check in a sparse checkout: 1 filtered Markdown file(s) "
                         "are outside the checkout; run git sparse-checkout disable first\n");
    EXPECT_EQ(check.status, 1);

    // The configuration is read after the sparse checkout has been set, because that command
    // writes settings of its own. Any later difference then comes from join.
    const std::string config = file_bytes(clone / ".git" / "config");
    const ToolRun join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    EXPECT_EQ(join.out, "");
    EXPECT_EQ(join.err, "error: cannot join in a sparse checkout: 1 filtered Markdown file(s) "
                        "are outside the checkout; run git sparse-checkout disable first\n");
    EXPECT_EQ(join.status, 1);
    EXPECT_EQ(file_bytes(clone / ".git" / "config"), config);

    // Once the checkout is whole again, both go through.
    git_in(clone, {"sparse-checkout", "disable"});
    // The same clone that was just refused is used, which shows that the refusals left nothing
    // behind that blocks a later join.
    EXPECT_EQ(run_tovrin({"git-filter", "join", "--repo", clone.string()}).status, 0);
    EXPECT_EQ(run_tovrin({"git-filter", "check", "--repo", clone.string()}).status, 0);
}

// The real git, found on PATH before any test puts a stub in front of it.
fs::path real_git() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (true) {
        // Without a further colon the position is npos, and substr then takes the whole rest, so
        // the last directory is tried before the loop ends.
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / "git";
        // An empty PATH entry gives the bare candidate "git", whose parent is empty, and it is
        // skipped rather than looked up in the current directory. For "/a::/b" the candidates
        // tried are /a/git and /b/git.
        if (!candidate.parent_path().empty() && fs::exists(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return "/usr/bin/git";
        }
        rest.remove_prefix(colon + 1);
    }
}

// Runs adopt with a git first on PATH that counts its runs in `counter` and,
// at run `interrupt_at` (0: never), sends `signal_name` to tovrin before it
// runs the real git.
ToolRun adopt_with_interrupting_git(const GitTestRepository& repo, const fs::path& counter,
                                    int interrupt_at, const std::string& signal_name) {
    const fs::path bin = repo.scratch().root() / "bin";
    fs::create_directories(bin);
    const std::string counter_file = testing::sh_quote(counter.string());
    // A missing counter file reads as 0, so the first run is number 1 and an interrupt_at of 0
    // never matches. The signal goes to $PPID, the process that started the script. exec then
    // replaces the shell, so the real git receives the original arguments and its exit status
    // reaches the caller directly. It is called by its full path, since a search for "git" would
    // find this script again.
    write_script(bin / "git", "n=$(cat " + counter_file +
                                  " 2>/dev/null || echo 0)\n"
                                  "n=$((n + 1))\n"
                                  "echo \"$n\" > " +
                                  counter_file +
                                  "\n"
                                  "if [ \"$n\" = " +
                                  std::to_string(interrupt_at) + " ]; then kill -" + signal_name +
                                  " \"$PPID\"; fi\n"
                                  "exec " +
                                  testing::sh_quote(real_git().string()) + " \"$@\"\n");
    const char* path = std::getenv("PATH");
    // The old PATH stays behind the script's directory, so other programs are still found. The
    // guard lasts only for this call: real_git() ran before it, and the next call must again find
    // the real git and not the script.
    testing::EnvironmentGuard guard("PATH", bin.string() + ":" + (path ? path : ""));
    return run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
}

// An adopt interrupted between any two git runs undoes every change and
// then ends by the signal, as it would have ended without a handler.
TEST(GitFilterCommands, InterruptedAdoptRollsBackAndEndsByTheSignal) {
    // The number of git runs in an undisturbed adopt is measured first rather than written down,
    // so the interrupted cases keep covering every run when adopt starts git more or fewer times.
    int runs = 0;
    {
        GitTestRepository repo;
        fill_repository(repo);
        const fs::path counter = repo.scratch().root() / "count";
        const ToolRun adopt = adopt_with_interrupting_git(repo, counter, 0, "INT");
        ASSERT_EQ(adopt.status, 0) << adopt.err;
        runs = std::stoi(file_bytes(counter));
        // A low count would mean that the script was not really used. With at least 6 runs, the
        // three SIGTERM points 2, runs / 2 and runs are also distinct: for 6 runs they are 2, 3
        // and 6.
        ASSERT_GT(runs, 5);
    }
    struct Case {
        std::string signal_name;
        int signal_number;
        int at;
    };
    std::vector<Case> cases;
    // SIGINT is tried at every run from the first to the last. SIGTERM is tried only near the
    // start, in the middle and at the end, as every case needs a repository and a whole adopt of
    // its own.
    for (int at = 1; at <= runs; ++at) {
        cases.push_back({"INT", SIGINT, at});
    }
    cases.push_back({"TERM", SIGTERM, 2});
    cases.push_back({"TERM", SIGTERM, runs / 2});
    cases.push_back({"TERM", SIGTERM, runs});
    for (const Case& c : cases) {
        SCOPED_TRACE("SIG" + c.signal_name + " at git run " + std::to_string(c.at) + " of " +
                     std::to_string(runs));
        // A new repository also means a new counter file. With the old one the count would go on
        // from the previous case and the chosen run would never come.
        GitTestRepository repo;
        fill_repository(repo);
        const auto before = repository_snapshot(repo);
        const ToolRun adopt =
            adopt_with_interrupting_git(repo, repo.scratch().root() / "count", c.at, c.signal_name);
        // The status follows the shell's convention for a process ended by a signal: 130 for
        // SIGINT, which is 2, and 143 for SIGTERM, which is 15.
        EXPECT_EQ(adopt.status, 128 + c.signal_number) << adopt.err;
        EXPECT_EQ(adopt.out, "");
        // Only the first line is fixed, as further text about the rollback may follow it.
        EXPECT_EQ(adopt.err.rfind("error: interrupted by SIG" + c.signal_name + "\n", 0), 0u)
            << adopt.err;
        EXPECT_EQ(repository_snapshot(repo), before);
    }
}

// A stub git first on PATH, or no git at all.
TEST(GitFilterCommands, GitFailuresReachTheUserTrimmed) {
    struct Case {
        const char* name;
        const char* script; // nullptr: no git on PATH
        std::string expected_error;
    };
    // When git leaves nothing on stderr, the exit status has to serve as the message. When it does
    // write something, the surrounding blanks, tabs and line breaks are cut off. The text for
    // ENOENT is taken from the system, since its wording depends on the platform.
    const std::vector<Case> cases = {
        {"exit 128 without a word", "exit 128\n", "git failed with status exit code: 128"},
        {"stderr between blanks", "printf '  \\n\\t fatal: broken repository \\n\\n' >&2\nexit 1\n",
         "git failed: fatal: broken repository"},
        {"not installed", nullptr, "failed to run git: " + system_error_text(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        const fs::path bin = scratch.make_directory("bin");
        if (c.script) {
            write_script(bin / "git", c.script);
        }
        // PATH holds only this directory, so a row without a script leaves no git to find. The
        // scripts manage with commands built into the shell and need nothing else from PATH.
        testing::EnvironmentGuard path("PATH", bin.string());
        // The scratch directory is no repository, but that does not matter: each command has to
        // fail at its first git run with the same message.
        for (const char* command : {"check", "teardown", "join"}) {
            SCOPED_TRACE(command);
            const ToolRun run =
                run_tovrin({"git-filter", command, "--repo", scratch.root().string()});
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "error: " + c.expected_error + "\n");
            EXPECT_EQ(run.status, 1);
        }
    }
}

TEST(GitFilterCommands, CleanAndSmudgeStreams) {
    // The driver's two commands outside any repository.
    ToolRun clean =
        run_tovrin({"git-filter", "clean", "--stdin-filename", "notes.MD"}, kGuideAsWritten);
    EXPECT_EQ(clean.out, kGuideClean);
    EXPECT_EQ(clean.status, 0);
    ToolRun smudge =
        run_tovrin({"git-filter", "smudge", "--stdin-filename", "notes.md"}, kGuideClean);
    // Called without a column, smudge wraps at the default of 72, the same width that adopt and
    // join put into the driver's command.
    EXPECT_EQ(smudge.out, kGuideSmudged);
    EXPECT_EQ(smudge.status, 0);
    smudge = run_tovrin(
        {"git-filter", "smudge", "--stdin-filename", "notes.md", "--markdown-wrap-at-column", "40"},
        kGuideClean);
    // The limit is inclusive: the second and third lines are exactly 40 characters long. The first
    // stops at 39, because "sentence" would take it to 48.
    EXPECT_EQ(smudge.out, "# Guide\n\nFirst sentence of the guide. The second\n"
                          "sentence is long enough to need wrapping\n"
                          "at the column of seventy-two characters.\n");
    // A name without a Markdown extension is refused, whereas "notes.MD" above is accepted in
    // capitals. Standard output stays empty, so no partly filtered text is handed on, and the
    // status of 1 tells Git that the filter failed.
    const ToolRun refused =
        run_tovrin({"git-filter", "clean", "--stdin-filename", "README"}, "x\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "README:1:1: error: unsupported Git filter path\n");
    EXPECT_EQ(refused.status, 1);
}

} // namespace
} // namespace git_filter_commands_integration_test
} // namespace tovrin
