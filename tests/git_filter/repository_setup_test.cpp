// The repository-facing steps with the real git in temporary repositories:
// locating the repository, the clean-tree checks, the listing of filtered
// Markdown files, the driver configuration and the named-path patterns.

#include "git_filter/attributes.h"
#include "git_filter/filter_driver.h"
#include "git_filter/filtered_files.h"
#include "git_filter/git_process.h"
#include "git_filter/repository.h"
#include "git_filter/text_file.h"
#include "git_filter/worktree_state.h"
#include "git_test_repository.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_repository_setup_test {
namespace {

namespace fs = std::filesystem;
using testing::CurrentDirectoryGuard;
using testing::GitTestRepository;
using Paths = std::vector<std::string>;

// Reads only the repository's own configuration, one value to a line, so a key set twice gives two
// lines. Git exits with a failure for a key that is not set, and every failure becomes "<unset>",
// which cannot be mistaken for a value because it has no line end.
std::string config_values(const GitTestRepository& repo, const std::string& key) {
    auto output = git_stdout(repo.top(), {"config", "--local", "--get-all", key});
    return output ? *output : "<unset>";
}

TEST(GitRepository, LocateFromSubdirectoryAndCurrentDirectory) {
    GitTestRepository repo;
    const fs::path sub = repo.scratch().make_directory("repo/docs/deep");

    auto location = locate_repository(sub);
    ASSERT_TRUE(location) << location.error();
    EXPECT_EQ(location->top, repo.top());
    EXPECT_EQ(location->attributes, repo.top() / ".git" / "info" / "attributes");

    // With no directory given, the search starts from the current one. The guard is declared after
    // the repository and so is destroyed before it.
    CurrentDirectoryGuard cwd(sub);
    location = locate_repository(std::nullopt);
    ASSERT_TRUE(location) << location.error();
    EXPECT_EQ(location->top, repo.top());
}

TEST(GitRepository, LocateKeepsTrailingSpacesOfTheDirectoryName) {
    // "repo" is a repository too: trimming the name would configure it.
    GitTestRepository repo;
    const fs::path spaced = repo.scratch().make_directory("repo  ");
    // The absolute path makes this a second repository beside "repo", although the helper runs git
    // with -C on the first. The quoting carries both trailing spaces through the shell.
    repo.git("init -q " + testing::sh_quote(spaced.string()));

    auto location = locate_repository(spaced);
    ASSERT_TRUE(location) << location.error();
    EXPECT_EQ(location->top, spaced);
    EXPECT_EQ(location->attributes, spaced / ".git" / "info" / "attributes");
}

TEST(GitRepository, LocateOutsideRepositoryGivesGitsMessage) {
    GitTestRepository repo;
    // This directory lies beside "repo", not in it. The repository object names the scratch root
    // as a ceiling for Git's search, so a repository further up cannot be found by accident.
    const fs::path outside = repo.scratch().make_directory("elsewhere");
    auto location = locate_repository(outside);
    ASSERT_FALSE(location);
    // A result of 0 from rfind with start 0 means that the text begins with the phrase. Git's
    // message goes on after it, and that part is left open.
    EXPECT_EQ(location.error().rfind("git failed: fatal: not a git repository", 0), 0u)
        << location.error();
}

TEST(GitRepository, CleanTreeChecks) {
    GitTestRepository repo;
    repo.write("a.md", "A\n");
    repo.commit_all();
    EXPECT_EQ(ensure_clean_worktree(repo.top()), std::nullopt);
    EXPECT_EQ(ensure_clean_after_smudge(repo.top()), std::nullopt);

    // Untracked files are never touched: they do not count.
    repo.write("new.md", "N\n");
    EXPECT_EQ(ensure_clean_worktree(repo.top()), std::nullopt);
    EXPECT_EQ(ensure_clean_after_smudge(repo.top()), std::nullopt);

    repo.write("a.md", "changed\n");
    // The same edit is reported in two forms: here as a porcelain status line, where the blank
    // before M says that the index is unchanged, and below as a bare name under a heading.
    EXPECT_EQ(ensure_clean_worktree(repo.top()),
              std::optional<std::string>(
                  "working tree is not clean; commit or stash changes first\n M a.md\n"));
    EXPECT_EQ(ensure_clean_after_smudge(repo.top()),
              std::optional<std::string>(
                  "checkout form is not clean after smudge\nunstaged files:\na.md\n"));
}

TEST(GitRepository, ListsTrackedMarkdownFilesWithTheFilter) {
    GitTestRepository repo;
    // For one attribute the last matching line wins, so other.md and plain.md lose the driver that
    // the first line gave them. The second line is there because matching is case-sensitive here:
    // "*.md" does not select guide.Md.
    repo.write(".gitattributes",
               "*.md filter=tovrin-md\n*.Md filter=tovrin-md\nother.md filter=other\n"
               "plain.md -filter\n");
    // The quote, the backslash and the non-ASCII bytes are characters that Git escapes in its
    // ordinary listings, and the expected list holds them raw. Despite its name,
    // untracked-later.md is committed with the rest; untracked.md, written after the commit, is
    // the one left out.
    for (const char* name :
         {"README", "notes.txt", "docs/guide.Md", "other.md", "plain.md", "z.md", "a b.md", "c*.md",
          "\xC3\xBC\xC3\xA9.md", "q\"x.md", "e\\f.md", "untracked-later.md"}) {
        repo.write(name, "text\n");
    }
    // The name matches "*.md", but what Git stores for a link is the path it points to, and no
    // filter runs on that.
    fs::create_symlink("z.md", repo.top() / "link.md");
    repo.commit_all();
    repo.write("untracked.md", "u\n");

    auto files = list_filtered_markdown_files(repo.top());
    ASSERT_TRUE(files) << files.error();
    // Git's order (bytes), names as stored; the link, untracked files and
    // files with another or no driver left out.
    EXPECT_EQ(*files, (Paths{"a b.md", "c*.md", "docs/guide.Md", "e\\f.md", "q\"x.md",
                             "untracked-later.md", "z.md", "\xC3\xBC\xC3\xA9.md"}));
}

TEST(GitRepository, ListingStopsAtFilesGitFiltersButWeCannotFormat) {
    // Git runs the filter on every file the attribute selects, whatever its
    // name; listing such a file quietly would leave its next add failing.
    struct Case {
        const char* attributes;
        std::vector<std::string> files;
        std::string message;
    };
    // Each case begins with a.md, which could be listed, to show that one bad name fails the whole
    // listing instead of giving a partial one. "docs/.md" matches "*.md" because the star also
    // matches nothing. The byte FF occurs nowhere in UTF-8, and the message shows the replacement
    // character EF BF BD in its place.
    const Case cases[] = {
        {"*.md filter=tovrin-md\n", {"a.md", "docs/.md"}, "docs/.md: unsupported Git filter path"},
        {"*.md filter=tovrin-md\nnotes.txt filter=tovrin-md\n",
         {"a.md", "notes.txt"},
         "notes.txt: unsupported Git filter path"},
        {"*.md filter=tovrin-md\n",
         {"a.md", "d\xFF.md"},
         "d\xEF\xBF\xBD.md: path is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        GitTestRepository repo;
        repo.write(".gitattributes", c.attributes);
        for (const std::string& name : c.files) {
            repo.write(name, "text\n");
        }
        // No driver is configured in this repository. Git then stores the text unchanged even
        // though the attribute names a filter, so the commit succeeds for names the tool refuses.
        repo.commit_all();
        auto files = list_filtered_markdown_files(repo.top());
        ASSERT_FALSE(files) << c.message;
        EXPECT_EQ(files.error(), c.message);
    }
}

TEST(GitRepository, ListingIgnoresUndecodableNamesTheFilterLeavesAlone) {
    GitTestRepository repo;
    // Three of the four names below are not UTF-8, and none of those three has the filter: the two
    // .txt files match no line, and b\xFF.md is taken out by the second. The listing must
    // therefore look at the attribute before it judges the name, or it would fail here.
    repo.write(".gitattributes", "*.md filter=tovrin-md\nb*.md -filter\n");
    for (const char* name : {"a.md", "\xFF.txt", "docs/\xFE/c.txt", "b\xFF.md"}) {
        repo.write(name, "text\n");
    }
    repo.commit_all();
    auto files = list_filtered_markdown_files(repo.top());
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(*files, Paths{"a.md"});
}

TEST(GitRepository, ListingLeavesOutFilesOutsideASparseCheckout) {
    GitTestRepository repo;
    repo.write(".gitattributes", "*.md filter=tovrin-md\n");
    for (const char* name : {"a.md", "c.md", "d/b.md"}) {
        repo.write(name, "text\n");
    }
    repo.commit_all();
    // The leading slashes tie the patterns to the top level. c.md and d/b.md leave the working
    // tree but stay in the index, so a listing built from the index alone would still return them.
    // The attributes file is kept so that a.md still has its filter.
    repo.git("sparse-checkout set --no-cone /.gitattributes /a.md");
    // Makes sure that the sparse checkout took effect; without that, the comparison below would
    // fail for another reason.
    ASSERT_FALSE(fs::exists(repo.top() / "c.md"));

    auto files = list_filtered_markdown_files(repo.top());
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(*files, Paths{"a.md"});
}

TEST(GitRepository, ListingOfRepositoryWithoutMarkdownIsEmpty) {
    GitTestRepository repo;
    repo.write("a.txt", "a\n");
    repo.commit_all();
    auto files = list_filtered_markdown_files(repo.top());
    ASSERT_TRUE(files) << files.error();
    // Finding nothing is a success with an empty list, not an error.
    EXPECT_TRUE(files->empty());
}

TEST(GitRepository, ConfigureAndUnsetDriver) {
    GitTestRepository repo;
    // The program does not have to exist to be configured. Its path holds a blank and a single
    // quote, the cases that need quoting: the whole is put in single quotes, and the inner quote
    // becomes '\'' , so tov'rin is stored as tov'\''rin.
    ASSERT_EQ(configure_filter_driver(repo.top(), fs::path("/opt/my tools/tov'rin"), 100),
              std::nullopt);
    EXPECT_EQ(config_values(repo, "filter.tovrin-md.clean"),
              "'/opt/my tools/tov'\\''rin' git-filter clean --stdin-filename=%f\n");
    // The column, 100 here, goes into the smudge command only; the clean command takes none.
    EXPECT_EQ(config_values(repo, "filter.tovrin-md.smudge"),
              "'/opt/my tools/tov'\\''rin' git-filter smudge --stdin-filename=%f "
              "--markdown-wrap-at-column 100\n");
    EXPECT_EQ(config_values(repo, "filter.tovrin-md.required"), "true\n");
    EXPECT_EQ(config_values(repo, "merge.renormalize"), "true\n");

    // Without --tovrin the running program is named.
    ASSERT_EQ(configure_filter_driver(repo.top(), std::nullopt, 72), std::nullopt);
    // On Linux this link leads to the running executable, here the test binary. The expected text
    // uses the tool's own quoting function, since the build path may or may not need quotes.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(config_values(repo, "filter.tovrin-md.clean"),
              quote_for_shell(self) + " git-filter clean --stdin-filename=%f\n");

    // A key set twice counts twice. (A local false is the user's and stays.)
    repo.git("config --local --add merge.renormalize yes");
    auto removed = unset_local_filter_config(repo.top());
    ASSERT_TRUE(removed) << removed.error();
    // Five values go: clean, smudge and required once each, and merge.renormalize twice.
    EXPECT_EQ(*removed, 5u);
    for (const std::string_view key : kFilterDriverKeys) {
        EXPECT_EQ(config_values(repo, std::string(key)), "<unset>") << key;
    }
    // Running it again is harmless: absent keys are counted as zero, not reported as a failure.
    removed = unset_local_filter_config(repo.top());
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, 0u);
}

TEST(GitRepository, DriverCommandRunsProgramsWithPercentSignsInTheirPath) {
    // Git expands "%" sequences of the command before the shell runs it.
    GitTestRepository repo;
    const fs::path ran = repo.scratch().root() / "ran.txt";
    repo.write(".gitattributes", "*.md filter=tovrin-md\n");
    repo.commit_all();
    // The number changes the text of a.md each time. Unchanged content could let git add skip the
    // filter, and the script would not run.
    int round = 0;
    // Unescaped, "%%" would shrink to one "%" and "%f" would turn into the path of the file being
    // filtered, so the shell would look for a program that does not exist.
    for (const char* directory : {"bin/50%fun", "bin/a%%b", "bin/%f"}) {
        const fs::path program = repo.scratch().write(
            fs::path(directory) / "tovrin",
            "#!/bin/sh\nprintf '%s\\n' \"$0\" > " + testing::sh_quote(ran.string()) + "\ncat\n");
        fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
        ASSERT_EQ(configure_filter_driver(repo.top(), program, 72), std::nullopt);

        repo.write("a.md", "round " + std::to_string(++round) + "\n");
        repo.git("add a.md");
        // The script overwrites ran.txt on each run. A line left from an earlier round would name
        // another directory, and a file never written gives an empty line, so neither passes.
        std::ifstream in(ran);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, program.string());
    }
}

TEST(GitRepository, DriverPathMustBeUtf8) {
    GitTestRepository repo;
    EXPECT_EQ(configure_filter_driver(repo.top(), fs::path("/opt/t\xFF/tovrin"), 72),
              std::optional<std::string>("/opt/t\xEF\xBF\xBD/tovrin: path is not valid UTF-8"));
    // The path is checked before anything is written, so a refusal leaves no half-configured
    // driver behind.
    EXPECT_EQ(config_values(repo, "filter.tovrin-md.clean"), "<unset>");
}

TEST(GitRepository, NamedPathPatterns) {
    GitTestRepository repo;
    repo.write("docs/guide.md", "g\n");
    repo.write("notes.md", "n\n");
    repo.write("notes.txt", "t\n");
    repo.write("docs/My Notes.md", "m\n");
    repo.write("c*.md", "c\n");
    // Named paths are judged by what they resolve to: this link leads to the repository root, and
    // the next one to a text file in spite of its .md name.
    fs::create_symlink(".", repo.top() / "root.md");
    fs::create_symlink("notes.txt", repo.top() / "text.md");
    // The directory name "repo2" begins with "repo", so comparing the two paths as plain strings
    // would take this file for one inside the repository.
    const fs::path other = repo.scratch().write("repo2/x.md", "x\n");

    // With no paths named, the result is one pattern for each supported spelling of the extension.
    auto defaults = filter_attribute_patterns(repo.top(), {});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(*defaults, (Paths{"*.md filter=tovrin-md", "*.qmd filter=tovrin-md",
                                "*.Rmd filter=tovrin-md", "*.rmd filter=tovrin-md"}));

    // From here on relative names are taken from docs, while the patterns are written relative to
    // the top of the repository.
    CurrentDirectoryGuard cwd(repo.top() / "docs");
    auto lines = filter_attribute_patterns(
        repo.top(), {"guide.md", "../notes.md", repo.top() / "c*.md", "guide.md"});
    ASSERT_TRUE(lines) << lines.error();
    // A pattern without a slash matches at any depth, so notes.md gets a leading one to bind it to
    // the top. docs/guide.md has a slash already and needs none. The star is escaped to stand for
    // itself, and a path named twice gives two equal lines.
    EXPECT_EQ(*lines, (Paths{"docs/guide.md filter=tovrin-md", "/notes.md filter=tovrin-md",
                             "/c\\*.md filter=tovrin-md", "docs/guide.md filter=tovrin-md"}));

    // A path that cannot become a pattern, with the whole error text expected for it.
    struct Refusal {
        fs::path named;
        std::string message;
    };
    const Refusal refusals[] = {
        {"My Notes.md",
         "docs/My Notes.md: path contains whitespace; add this Git attribute manually"},
        {"../notes.txt", "../notes.txt: unsupported Git filter path"},
        {other, other.string() + ": path is outside " + repo.top().string()},
        {"../root.md", "cannot configure a Git filter for the repository root"},
        {"../text.md", "../text.md: unsupported Git filter path"},
    };
    for (const Refusal& refusal : refusals) {
        // guide.md is acceptable, yet no line for it is returned: one refused path fails the call.
        auto result = filter_attribute_patterns(repo.top(), {"guide.md", refusal.named});
        ASSERT_FALSE(result) << refusal.named;
        EXPECT_EQ(result.error(), refusal.message);
    }
    auto missing = filter_attribute_patterns(repo.top(), {"missing.md"});
    ASSERT_FALSE(missing);
    // The rest of the message is the system's reason, so only the beginning is compared.
    EXPECT_EQ(missing.error().rfind("missing.md: failed to resolve path: ", 0), 0u)
        << missing.error();
}

TEST(GitRepository, WrittenPatternsSelectExactlyTheNamedFiles) {
    GitTestRepository repo;
    // Each name holds something with a meaning in an attributes file: wildcards, a backslash, a
    // "#" that would begin a comment at the start of a line, or bytes outside ASCII.
    const std::vector<std::string> names = {"c*.md",     "#h.md",    "d/!n.md",
                                            "d/e\\f.md", "x?[1].md", "\xC3\xBC.md"};
    // Each of these would be selected by a careless pattern. cx.md matches an unescaped star,
    // xy1.md an unescaped question mark with an unescaped [1], and x?1.md an unescaped [1] alone.
    // The three in d match a pattern that is not bound to the top level.
    const std::vector<std::string> lookalikes = {"cx.md",  "d/c*.md", "xy1.md",
                                                 "x?1.md", "d/#h.md", "d/\xC3\xBC.md"};
    std::vector<fs::path> named;
    for (const std::string& name : names) {
        named.push_back(repo.write(name, "text\n"));
    }
    for (const std::string& name : lookalikes) {
        repo.write(name, "text\n");
    }
    auto lines = filter_attribute_patterns(repo.top(), named);
    ASSERT_TRUE(lines) << lines.error();
    auto added = append_attribute_lines(repo.top() / ".gitattributes", *lines);
    ASSERT_TRUE(added) << added.error();
    // The result counts the lines appended: six names, none repeated, in a file that did not exist
    // before.
    EXPECT_EQ(*added, names.size());
    repo.commit_all();

    // Git itself now interprets the written patterns, so a wrong escape would show up as a missing
    // file or as one of the lookalikes.
    auto files = list_filtered_markdown_files(repo.top());
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(*files, (Paths{"#h.md", "c*.md", "d/!n.md", "d/e\\f.md", "x?[1].md", "\xC3\xBC.md"}));
}

TEST(GitRepository, SharedAttributesMustNameTheFilter) {
    GitTestRepository repo;
    const std::string file = (repo.top() / ".gitattributes").string();
    auto failure = require_shared_filter_attributes(repo.top());
    // The returned value is the failure; an empty optional means that the attributes are in order.
    // A missing file is a failure with a reason of its own.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->rfind(file + ": failed to read shared Git attributes: ", 0), 0u) << *failure;

    // The comment line holds the exact text being looked for, so a plain search of the file would
    // accept it. The only line in force unsets the filter.
    repo.write(".gitattributes", "# *.md filter=tovrin-md\n*.md -filter\n");
    EXPECT_EQ(require_shared_filter_attributes(repo.top()),
              std::optional<std::string>(file +
                                         " does not contain filter=tovrin-md; run tovrin "
                                         "git-filter adopt in the maintainer checkout first"));

    // The setting counts between other attributes of its line, and on a last line without a line
    // end.
    repo.write(".gitattributes", "*.txt text\n*.md text filter=tovrin-md eol=lf");
    EXPECT_EQ(require_shared_filter_attributes(repo.top()), std::nullopt);
}

} // namespace
} // namespace git_filter_repository_setup_test
} // namespace tovrin
