// The Git filter in a team's everyday work, through the real git: checkouts
// of files the filter cannot format, commands committed to tovrin.toml,
// merge conflicts, attributes already set, commits made without the filter.

#include "git_test_repository.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_team_workflow_test {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::git_in;
using testing::GitTestRepository;
using testing::run_tovrin;
using testing::ToolRun;

// Runs git in `directory` and returns its status, output and errors; the
// test does not fail when git does.
ToolRun git_run_in(const fs::path& directory, const std::vector<std::string>& arguments) {
    // A git that cannot be started fails the test and gives the default status -1, which no
    // finished run can return. A git that ran and failed is left to the caller to judge.
    auto result = run_git_child(directory, arguments, "git");
    EXPECT_TRUE(result);
    if (!result) {
        return {};
    }
    // A run ended by a signal gets the shell's number for it, 128 plus the signal: 139 for signal
    // 11. It can therefore never pass for a success.
    return ToolRun{result->exit.has_code ? result->exit.code : 128 + result->exit.signal,
                   result->standard_output, result->standard_error};
}

// Replaces the whole file, byte for byte. Unlike the repository's own write, it takes a full path,
// so it serves clones too.
void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A repository that adopted the filter, with the adoption committed.
void adopt_and_commit(const GitTestRepository& repo) {
    // Adopting stages its own changes, so the commit below needs no add. A failed assertion here
    // leaves only this helper, and the calling test carries on.
    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
    ASSERT_EQ(adopt.status, 0) << adopt.err;
    repo.git("commit -q -m adopt");
}

// A repository holding one README that adopted the filter, committed.
void adopt_with_readme(const GitTestRepository& repo) {
    // Two sentences on one line, because that is where the two forms differ: the repository stores
    // "Read.\nMe.\n", while the working tree keeps the line as written.
    repo.write("README.md", "Read. Me.\n");
    repo.commit_all("initial");
    adopt_and_commit(repo);
}

// Puts `bytes` into the index as `name` without the filter and without a
// working-tree file, so that nothing tempts Git to clean it again.
void index_without_filter(const GitTestRepository& repo, const std::string& name,
                          const std::string& bytes) {
    const fs::path blob = repo.scratch().write("blob-" + std::to_string(bytes.size()), bytes);
    // The -w option puts the object into the repository at once, so the index can refer to it by
    // its hash alone. The scratch file lies outside the working tree and stays untracked by it.
    std::string object = git_in(repo.top(), {"hash-object", "-w", "--no-filters", blob.string()});
    // Drops the line end of Git's output, which would otherwise land in the middle of the
    // mode,object,name argument.
    object.pop_back();
    // 100644 is Git's mode for an ordinary file that is not executable.
    git_in(repo.top(), {"update-index", "--add", "--cacheinfo", "100644," + object + "," + name});
}

// A clone of `repo` beside it, with a committer.
fs::path clone_of(const GitTestRepository& repo, const std::string& name) {
    const fs::path clone = repo.scratch().root() / name;
    // Cloning copies the committed attributes but not the local configuration. The clone therefore
    // has no driver, and its files stand in stored form, until a test runs join there. The
    // committer has to be set again for the same reason.
    git_in(repo.scratch().root(), {"clone", "-q", repo.top().string(), clone.string()});
    git_in(clone, {"config", "user.name", "Tester"});
    git_in(clone, {"config", "user.email", "tester@example.com"});
    return clone;
}

TEST(GitFilterTeam, CheckoutKeepsAFileSmudgeCannotFormat) {
    GitTestRepository repo;
    adopt_with_readme(repo);
    // Someone without the filter commits Latin-1 text.
    const std::string latin = "Caf\xe9 cr\xe8me.\n";
    git_in(repo.top(), {"switch", "-q", "-c", "latin"});
    index_without_filter(repo, "latin.md", latin);
    git_in(repo.top(), {"commit", "-q", "-m", "latin"});
    git_in(repo.top(), {"switch", "-q", "main"});
    // The file must be absent now, so that the switch below has to write it and thereby runs
    // smudge.
    ASSERT_FALSE(fs::exists(repo.top() / "latin.md"));

    // The driver is required: a failed smudge would stop the checkout.
    const ToolRun checkout = git_run_in(repo.top(), {"switch", "latin"});
    EXPECT_EQ(checkout.status, 0) << checkout.err;
    // Smudge reports the bad text as a note and passes the bytes on; clean, further down, reports
    // the same finding as an error. The position given is 1:1 although the invalid byte is the
    // fourth of the line.
    EXPECT_NE(checkout.err.find("latin.md:1:1: note: invalid UTF-8"), std::string::npos)
        << checkout.err;
    EXPECT_EQ(file_bytes(repo.top() / "latin.md"), latin);
    EXPECT_EQ(git_in(repo.top(), {"rev-parse", "--abbrev-ref", "HEAD"}), "latin\n");
    // The index agrees with the new HEAD, so the checkout was completed and staged nothing.
    EXPECT_EQ(git_in(repo.top(), {"diff", "--cached", "--name-only"}), "");

    // Clean still refuses to store such bytes.
    write_bytes(repo.top() / "latin.md", latin + "Encore.\n");
    const ToolRun add = git_run_in(repo.top(), {"add", "latin.md"});
    EXPECT_NE(add.status, 0);
    EXPECT_NE(add.err.find("latin.md:1:1: error: invalid UTF-8"), std::string::npos) << add.err;
}

TEST(GitFilterTeam, ACommittedFormatterCommandNeverRuns) {
    GitTestRepository repo;
    adopt_with_readme(repo);
    // The clone is made and joined before the command is committed, so the command reaches it as
    // it would reach a colleague, through a pull into a working setup.
    const fs::path clone = clone_of(repo, "clone");
    ASSERT_EQ(run_tovrin({"git-filter", "join", "--repo", clone.string()}).status, 0);

    const fs::path marker = repo.scratch().root() / "ran";
    // The command leaves two traces when it runs: it creates the marker file, and it turns the
    // code block into capitals.
    const std::string toml = "[embedded]\nx.formatter = { command = [\"sh\", \"-c\", \"touch " +
                             marker.string() +
                             "; tr a-z A-Z\", \"{path}\"], path_suffix = \".x\" }\n";
    const std::string code = "Text. More text.\n\n```x\nkept as written\n```\n";
    repo.write("tovrin.toml", toml);
    repo.write("a.md", code);
    // The command would run for the format command itself.
    {
        // This is the control. The same configuration and text in an unrelated directory do run
        // the command; if the configuration were not valid, a missing marker later on would prove
        // nothing.
        testing::ScratchDirectory outside;
        outside.write("tovrin.toml", toml);
        const fs::path probe = outside.write("a.md", code);
        ASSERT_EQ(run_tovrin({"format", probe.string()}).status, 0);
        ASSERT_TRUE(fs::exists(marker));
        EXPECT_NE(file_bytes(probe).find("KEPT AS WRITTEN"), std::string::npos);
        // Removed so that each check below starts without a marker, and one that appears comes
        // from the step just taken.
        fs::remove(marker);
    }
    repo.commit_all("a formatter command");
    EXPECT_FALSE(fs::exists(marker)) << "clean ran the committed command";
    // Clean did do its own work: the two sentences are on separate lines. Only the code block,
    // which the command would have changed, is as written.
    EXPECT_EQ(git_in(repo.top(), {"show", "HEAD:a.md"}),
              "Text.\nMore text.\n\n```x\nkept as written\n```\n");

    const ToolRun pull = git_run_in(clone, {"pull", "-q", "--ff-only"});
    EXPECT_EQ(pull.status, 0) << pull.err;
    EXPECT_FALSE(fs::exists(marker)) << "smudge ran the committed command on pull";
    // Smudge puts the stored sentences back on one line, which gives the author's text again.
    EXPECT_EQ(file_bytes(clone / "a.md"), code);
    // With the file gone, the checkout has to write it anew and so runs smudge once more.
    fs::remove(clone / "a.md");
    git_in(clone, {"checkout", "--", "a.md"});
    EXPECT_FALSE(fs::exists(marker)) << "smudge ran the committed command on checkout";
    EXPECT_EQ(run_tovrin({"git-filter", "check", "--repo", clone.string()}).status, 0);
    EXPECT_FALSE(fs::exists(marker)) << "check ran the committed command";
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), "");
}

TEST(GitFilterTeam, MergeConflictsKeepTheirMarkers) {
    GitTestRepository repo;
    // Both branches change the same two paragraphs, so the merge cannot settle either of them.
    repo.write("n.md", "# N\n\nPara one.\n\nPara two.\n");
    repo.commit_all("initial");
    adopt_and_commit(repo);
    git_in(repo.top(), {"switch", "-q", "-c", "o"});
    repo.write("n.md", "# N\n\nPara one O.\n\nPara two O.\n");
    repo.commit_all("o");
    git_in(repo.top(), {"switch", "-q", "main"});
    repo.write("n.md", "# N\n\nPara one A.\n\nPara two A.\n");
    repo.commit_all("a");

    for (const char* style : {"merge", "diff3"}) {
        SCOPED_TRACE(style);
        // The style is set for this one run only, and the merge is aborted at the end of the
        // round, so both styles start from the same state.
        const ToolRun merge = git_run_in(
            repo.top(), {"-c", std::string("merge.conflictStyle=") + style, "merge", "o"});
        EXPECT_NE(merge.status, 0);
        const std::string merged = file_bytes(repo.top() / "n.md");
        // Git's own text, marker lines whole (diff3 makes one hunk per
        // paragraph).
        const std::vector<std::string> parts =
            std::string(style) == "merge"
                ? std::vector<std::string>{"# N\n\n<<<<<<< HEAD\nPara one A.\n\nPara two A.\n"
                                           "=======\nPara one O.\n\nPara two O.\n>>>>>>> o\n"}
                : std::vector<std::string>{"# N\n\n<<<<<<< HEAD\nPara one A.\n||||||| ",
                                           "\nPara one.\n=======\nPara one O.\n>>>>>>> o\n\n"
                                           "<<<<<<< HEAD\nPara two A.\n||||||| ",
                                           "\nPara two.\n=======\nPara two O.\n>>>>>>> o\n"};
        // In diff3 style Git writes a label after the bars that is not fixed here. The expected
        // text is cut at those places and each piece is searched for by itself.
        for (const std::string& part : parts) {
            EXPECT_NE(merged.find(part), std::string::npos) << merged;
        }

        // Format-on-save during the conflict leaves the file alone.
        const ToolRun format = run_tovrin({"format", (repo.top() / "n.md").string()});
        EXPECT_EQ(format.status, 1);
        EXPECT_NE(format.err.find("n.md:3:1: error: file holds Git conflict markers"),
                  std::string::npos)
            << format.err;
        EXPECT_EQ(file_bytes(repo.top() / "n.md"), merged);
        const ToolRun stdin_format = run_tovrin({"format", "--stdin-file-path", "n.md"}, merged);
        EXPECT_EQ(stdin_format.status, 1);
        // An editor that replaces its buffer with the output would lose the text if anything were
        // written here, so a refusal leaves the output empty.
        EXPECT_EQ(stdin_format.out, "");

        // Staging the conflicted file stores it as it is.
        git_in(repo.top(), {"add", "n.md"});
        // The name after the colon is read from the index. It exists there as a single entry only
        // once the add has ended the conflict, and it equals the file because clean passed the
        // markers through.
        EXPECT_EQ(git_in(repo.top(), {"show", ":n.md"}), merged);
        git_in(repo.top(), {"merge", "--abort"});
        // The next round needs a clean tree to merge into.
        EXPECT_EQ(git_in(repo.top(), {"status", "--porcelain"}), "");
    }

    // YAML too, and the other files of the run are formatted all the same.
    testing::ScratchDirectory outside;
    const std::string yaml = "a:   1\n<<<<<<< HEAD\nb: 2\n=======\nb: 3\n>>>>>>> o\n";
    const fs::path conflicted = outside.write("x.yaml", yaml);
    const fs::path plain = outside.write("y.yaml", "a:   1\n");
    // One refused file sets the status of the whole run to 1, even though the other file is
    // formatted and written.
    const ToolRun format = run_tovrin({"format", conflicted.string(), plain.string()});
    EXPECT_EQ(format.status, 1);
    EXPECT_NE(format.err.find("x.yaml:2:1: error: file holds Git conflict markers"),
              std::string::npos)
        << format.err;
    EXPECT_EQ(file_bytes(conflicted), yaml);
    EXPECT_EQ(file_bytes(plain), "a: 1\n");
}

TEST(GitFilterTeam, AdoptLeavesFilesWhoseFilterIsAlreadySetOrUnset) {
    GitTestRepository repo;
    // An encrypting filter stands in as rot13, its own inverse.
    repo.git("config filter.crypt.clean 'tr a-zA-Z n-za-mN-ZA-M'");
    repo.git("config filter.crypt.smudge 'tr a-zA-Z n-za-mN-ZA-M'");
    // The first line gives a file to another driver, and the second takes the filter away from one
    // outright. Both are choices that adopt has to respect.
    const std::string attributes = "secret/*.md filter=crypt\nCHANGELOG.md -filter\n";
    repo.write(".gitattributes", attributes);
    repo.write("secret/k.md", "Secret key. Do not share.\n");
    repo.write("CHANGELOG.md", "Changes. Many of them.\n");
    repo.write("README.md", "Read. Me.\n");
    repo.commit_all("initial");
    const std::string stored_secret = git_in(repo.top(), {"show", "HEAD:secret/k.md"});
    // Confirms that the other driver really ran, so the later comparison would notice a secret
    // stored in plain text or formatted.
    ASSERT_EQ(stored_secret, "Frperg xrl. Qb abg funer.\n");

    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
    EXPECT_EQ(adopt.status, 0) << adopt.err;
    // Only README.md is normalized. The two files left alone are listed by name, so the user can
    // see what adopt passed over.
    EXPECT_NE(adopt.out.find("Staged .gitattributes and 1 normalized Markdown file(s).\n"
                             "Left alone 2 Markdown file(s) whose filter attribute is already "
                             "set or unset:\n  CHANGELOG.md\n  secret/k.md\n"),
              std::string::npos)
        << adopt.out;
    // The new lines come first, so the lines already there still win.
    EXPECT_EQ(file_bytes(repo.top() / ".gitattributes"),
              "*.md filter=tovrin-md\n*.qmd filter=tovrin-md\n*.Rmd filter=tovrin-md\n"
              "*.rmd filter=tovrin-md\n" +
                  attributes);
    // The colon reads from the index, where adopt has staged its work. The secret is still in its
    // encoded form, and the changelog still has both sentences on one line.
    EXPECT_EQ(git_in(repo.top(), {"show", ":secret/k.md"}), stored_secret);
    EXPECT_EQ(git_in(repo.top(), {"show", ":CHANGELOG.md"}), "Changes. Many of them.\n");
    EXPECT_EQ(git_in(repo.top(), {"show", ":README.md"}), "Read.\nMe.\n");
    // Git answers "unset" for an attribute removed with a minus sign, which differs from
    // "unspecified" for one never mentioned. Adopt's broad pattern did not override it.
    EXPECT_EQ(git_in(repo.top(), {"check-attr", "filter", "--", "secret/k.md", "CHANGELOG.md"}),
              "secret/k.md: filter: crypt\nCHANGELOG.md: filter: unset\n");
}

TEST(GitFilterTeam, ACommitMadeWithoutTheFilterIsNamedWithItsFix) {
    GitTestRepository repo;
    adopt_with_readme(repo);
    // A commit from a clone without the filter: the file is not in stored form.
    repo.write("x.md", "First. Second.\n");
    // For this one command clean is replaced by cat, so the text is stored as written, which is
    // what a clone without the driver would store.
    git_in(repo.top(), {"-c", "filter.tovrin-md.clean=cat", "add", "x.md"});
    git_in(repo.top(), {"commit", "-q", "-m", "without the filter"});

    const fs::path clone = clone_of(repo, "newcomer");
    // Taken before the commands run, for comparison with the state after their refusal.
    const std::string status_before = git_in(clone, {"status", "--porcelain"});
    const std::string expected =
        "error: x.md: roundtrip failure: clean(smudge(blob)) != blob\n"
        "These files were committed without the filter: what they hold is not the filter's "
        "stored form, and every clone with the filter shows them as modified. In a clone where "
        "the filter is set up, store them again and commit:\n"
        "  git add --renormalize -- x.md\n"
        "  git commit -m \"Store Markdown in the tovrin filter's form\"\n";
    for (const char* command : {"join", "check"}) {
        SCOPED_TRACE(command);
        const ToolRun run = run_tovrin({"git-filter", command, "--repo", clone.string()});
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(run.status, 1);
    }
    // The refused join changed nothing and can simply be run again.
    EXPECT_EQ(git_run_in(clone, {"config", "--local", "--get-regexp", "^(filter|merge)\\."}).out,
              "");
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), status_before);

    // The advised fix, where the filter is set up, lets the newcomer join.
    git_in(repo.top(), {"add", "--renormalize", "--", "x.md"});
    git_in(repo.top(), {"commit", "-q", "-m", "store x.md"});
    git_in(clone, {"pull", "-q", "--ff-only"});
    const ToolRun join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), "");
}

TEST(GitFilterTeam, HiddenEditsAreRefusedAndNamed) {
    // One way of hiding an edit from Git, the command that has to notice it, and the beginning of
    // the message expected.
    struct Case {
        const char* mark;    // the update-index option
        const char* command; // join or adopt
        std::string expected_head;
    };
    const std::vector<Case> cases = {
        {"--assume-unchanged", "join",
         "error: cannot join: these files are marked assume-unchanged (git ls-files -v):\n  "
         "x.md\n"},
        {"--assume-unchanged", "adopt",
         "error: cannot adopt: these files are marked assume-unchanged (git ls-files -v):\n"
         "  x.md\n"},
        {"--skip-worktree", "join",
         "error: cannot join: these files are marked skip-worktree (git ls-files -v):\n  x.md\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.mark);
        GitTestRepository repo;
        repo.write("x.md", "Public text.\n");
        repo.commit_all("initial");
        fs::path target = repo.top();
        // Join is run in a clone of a repository that already has the filter, adopt in a
        // repository that has none yet, so each command meets the state it is meant for.
        if (std::string(c.command) == "join") {
            adopt_and_commit(repo);
            target = clone_of(repo, "clone");
        }
        // The edit exists only in the working tree. A command that rewrote the file would destroy
        // it for good.
        const std::string edited = file_bytes(target / "x.md") + "Private draft.\n";
        write_bytes(target / "x.md", edited);
        // Once marked, the file no longer shows up as modified in git status, so a check of the
        // status alone would find the tree clean.
        git_in(target, {"update-index", c.mark, "x.md"});
        const ToolRun run = run_tovrin({"git-filter", c.command, "--repo", target.string()});
        // Only the beginning is compared; whatever follows the list of files is left open.
        EXPECT_EQ(run.err.rfind(c.expected_head, 0), 0u) << run.err;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(file_bytes(target / "x.md"), edited);
        // Nothing has been staged either, so the hidden edit did not slip into the index.
        EXPECT_EQ(git_in(target, {"diff", "--cached", "--name-only"}), "");
    }
}

TEST(GitFilterTeam, NamesBeginningWithADashAreFiltered) {
    GitTestRepository repo;
    adopt_with_readme(repo);
    repo.write("-x.md", "Dash. Name.\n");
    // The double dash is for Git's own parser. What is tested is the driver command, in which Git
    // puts the name in place of %f.
    const ToolRun add = git_run_in(repo.top(), {"add", "--", "-x.md"});
    EXPECT_EQ(add.status, 0) << add.err;
    // The explicit stage 0 separates the name from the colon syntax.
    EXPECT_EQ(git_in(repo.top(), {"show", ":0:-x.md"}), "Dash.\nName.\n");
    // The option parser takes a value beginning with "-" too.
    const ToolRun clean =
        run_tovrin({"git-filter", "clean", "--stdin-filename", "-x.md"}, "Dash. Name.\n");
    EXPECT_EQ(clean.out, "Dash.\nName.\n");
    EXPECT_EQ(clean.status, 0) << clean.err;
}

TEST(GitFilterTeam, TheDriverNamesTheProgramAsInvoked) {
    GitTestRepository repo;
    repo.write("README.md", "Read. Me.\n");
    repo.commit_all("initial");
    const fs::path bin = repo.scratch().make_directory("bin");
    // The link has another path than the binary it leads to, so the configuration shows which of
    // the two was recorded.
    fs::create_symlink(TOVRIN_BINARY, bin / "tovrin");
    const char* path = std::getenv("PATH");
    // In the first round the shell finds the bare name through PATH, in the second it is given the
    // full path. PATH begins with the link's directory in both.
    for (const bool through_path : {true, false}) {
        SCOPED_TRACE(through_path ? "found on PATH" : "by its path");
        testing::EnvironmentGuard guard("PATH", bin.string() + ":" + (path ? path : ""));
        const std::string program = through_path ? "tovrin" : (bin / "tovrin").string();
        // The shell starts the program because the search through PATH is part of what is tested.
        // Without --tovrin, setup has to work out the program's path from the way it was called.
        const std::string command = testing::sh_quote(program) + " git-filter setup --repo " +
                                    testing::sh_quote(repo.top().string()) + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Both rounds expect the same full path. The bare name is turned into one, so later Git
        // commands do not depend on their own PATH, and the link is kept instead of its target.
        EXPECT_EQ(git_in(repo.top(), {"config", "--get", "filter.tovrin-md.clean"}),
                  (bin / "tovrin").string() + " git-filter clean --stdin-filename=%f\n");
    }
}

TEST(GitFilterTeam, TeardownWritesTheStoredFormBack) {
    GitTestRepository repo;
    repo.write("a.md", "First. Second.\n");
    repo.write("b.md", "Third. Fourth.\n");
    repo.commit_all("initial");
    adopt_and_commit(repo);
    const fs::path clone = clone_of(repo, "clone");
    ASSERT_EQ(run_tovrin({"git-filter", "join", "--repo", clone.string()}).status, 0);
    // Join has replaced the stored form, one sentence to a line, by the reading form. Teardown has
    // something to undo only because of this.
    ASSERT_EQ(file_bytes(clone / "a.md"), "First. Second.\n");
    // An edit not yet staged, which teardown must not overwrite.
    write_bytes(clone / "b.md", "Third. Fourth. Fifth.\n");

    const ToolRun teardown = run_tovrin({"git-filter", "teardown", "--repo", clone.string()});
    EXPECT_EQ(teardown.status, 0) << teardown.err;
    EXPECT_NE(teardown.out.find("Wrote 1 unmodified Markdown file(s) back in their stored "
                                "form.\n\nThese Markdown files differ from their stored form "
                                "and stay as they are:\n  b.md\n"),
              std::string::npos)
        << teardown.out;
    // No advice about renormalizing is printed.
    EXPECT_EQ(teardown.out.find("renormalize"), std::string::npos) << teardown.out;
    EXPECT_EQ(file_bytes(clone / "a.md"), "First.\nSecond.\n");
    EXPECT_EQ(file_bytes(clone / "b.md"), "Third. Fourth. Fifth.\n");
    // The filter no longer runs, so a.md is clean only because its bytes now equal the stored
    // ones. b.md is still shown as modified, with its edit intact.
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), " M b.md\n");
    // What Git would stage now is the stored form, not the wrapped text.
    git_in(clone, {"add", "--renormalize", "."});
    EXPECT_EQ(git_in(clone, {"diff", "--cached", "--name-only"}), "b.md\n");
}

TEST(GitFilterTeam, UntrackedFilesDoNotCount) {
    GitTestRepository repo;
    repo.write("README.md", "Read. Me.\n");
    repo.commit_all("initial");
    repo.write("draft.md", "Untracked. Draft.\n");
    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
    EXPECT_EQ(adopt.status, 0) << adopt.err;
    EXPECT_EQ(file_bytes(repo.top() / "draft.md"), "Untracked. Draft.\n");
    // Commits only what adopt has staged. The add -A of commit_all would pick up the draft as
    // well.
    repo.git("commit -q -m adopt");
    const fs::path clone = clone_of(repo, "clone");
    // The same question for join, which must neither refuse because of this file nor format it.
    write_bytes(clone / "notes.md", "Mine. Only.\n");
    const ToolRun join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    EXPECT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(file_bytes(clone / "notes.md"), "Mine. Only.\n");
}

// adopt and join write the working tree as Git's own checkout would: with
// core.autocrlf, in CRLF lines.
TEST(GitFilterTeam, TheWorkingTreeTakesGitsLineEndings) {
    GitTestRepository repo;
    // Overrides the false that the repository's constructor sets.
    repo.git("config core.autocrlf true");
    repo.write("a.md", "First. Second.\r\n");
    repo.commit_all("initial");
    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
    ASSERT_EQ(adopt.status, 0) << adopt.err;
    // The stored text has plain line feeds and one sentence to a line: Git's conversion and the
    // filter have both been applied.
    EXPECT_EQ(git_in(repo.top(), {"show", ":a.md"}), "First.\nSecond.\n");
    EXPECT_EQ(file_bytes(repo.top() / "a.md"), "First. Second.\r\n");
    repo.git("commit -q -m adopt");
    // The clone is checked out before the setting is made, so its files start with plain line
    // feeds. The CRLF found afterwards was written by join.
    const fs::path clone = clone_of(repo, "clone");
    git_in(clone, {"config", "core.autocrlf", "true"});
    const ToolRun join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    ASSERT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(file_bytes(clone / "a.md"), "First. Second.\r\n");
    // A clean status shows that the line endings agree with what Git itself expects to find.
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), "");
}

// A merge.renormalize the user set stays through adopt, join and teardown,
// and a false one is explained.
TEST(GitFilterTeam, AMergeRenormalizeSettingOfTheUserStays) {
    GitTestRepository repo;
    repo.write("a.md", "First. Second.\n");
    repo.commit_all("initial");
    // Set before adopt runs, so the tool meets a value that it did not write.
    repo.git("config merge.renormalize false");
    const std::string note =
        "Kept merge.renormalize = false from your Git configuration: merges then compare the "
        "stored texts without passing each side through the filter again, so a merge may "
        "conflict over what the filter would have settled.\n";
    const ToolRun adopt = run_tovrin({"git-filter", "adopt", "--repo", repo.top().string()});
    ASSERT_EQ(adopt.status, 0) << adopt.err;
    // In adopt's output the note stands after an empty line; in join's, below, it follows the
    // summary directly.
    EXPECT_NE(adopt.out.find("\n\n" + note), std::string::npos) << adopt.out;
    repo.git("commit -q -m adopt");
    const fs::path clone = clone_of(repo, "clone");
    // Local settings do not come along with a clone, so the choice has to be made again here.
    git_in(clone, {"config", "merge.renormalize", "false"});
    const ToolRun join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    ASSERT_EQ(join.status, 0) << join.err;
    EXPECT_NE(join.out.find("Markdown file(s).\n" + note), std::string::npos) << join.out;
    EXPECT_EQ(git_in(clone, {"config", "--local", "merge.renormalize"}), "false\n");
    const ToolRun teardown = run_tovrin({"git-filter", "teardown", "--repo", clone.string()});
    ASSERT_EQ(teardown.status, 0) << teardown.err;
    // Three values are removed: clean, smudge and required. merge.renormalize is not counted,
    // because its value here is the user's.
    EXPECT_NE(teardown.out.find("Unset 3 local Git config value(s)"), std::string::npos)
        << teardown.out;
    EXPECT_EQ(git_in(clone, {"config", "--local", "merge.renormalize"}), "false\n");
}

// A name that is not UTF-8 is skipped and named, not a refusal of the whole
// repository.
TEST(GitFilterTeam, NamesThatAreNotUtf8AreSkippedAndNamed) {
    GitTestRepository repo;
    adopt_with_readme(repo);
    // The name matches "*.md" and so has the filter attribute. It is put into the index directly,
    // since adding it through the filter would be refused.
    index_without_filter(repo, "caf\xe9.md", "Stored.\n");
    git_in(repo.top(), {"commit", "-q", "-m", "a name in Latin-1"});
    const fs::path clone = clone_of(repo, "clone");
    const std::string skipped = "Skipped 1 file(s) whose name is not UTF-8 (checkout keeps them as "
                                "stored; git add refuses them):\n  caf\xEF\xBF\xBD.md\n";
    // Check comes before join, so it is run in a clone that has no driver configured.
    const ToolRun check = run_tovrin({"git-filter", "check", "--repo", clone.string()});
    // Only README.md is counted. The skipped name is printed with the replacement character for
    // its invalid byte, so the output stays valid UTF-8.
    EXPECT_EQ(check.out, "tovrin Git filter check passed for 1 Markdown file(s).\n" + skipped);
    EXPECT_EQ(check.status, 0) << check.err;
    const ToolRun join = run_tovrin({"git-filter", "join", "--repo", clone.string()});
    EXPECT_NE(join.out.find("checked 1 committed Markdown file(s).\n" + skipped), std::string::npos)
        << join.out;
    EXPECT_EQ(join.status, 0) << join.err;
    // The skipped file does not show as modified after the join, so it gets in the way of no later
    // clean-tree check.
    EXPECT_EQ(git_in(clone, {"status", "--porcelain"}), "");
    const ToolRun teardown = run_tovrin({"git-filter", "teardown", "--repo", clone.string()});
    EXPECT_EQ(teardown.status, 0) << teardown.err;
    // Teardown still writes the other files back in their stored form.
    EXPECT_EQ(file_bytes(clone / "README.md"), "Read.\nMe.\n");
}

} // namespace
} // namespace git_filter_team_workflow_test
} // namespace tovrin
