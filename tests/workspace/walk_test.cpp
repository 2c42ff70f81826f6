#include "support/environment_guard.h"
#include "support/scratch_directory.h"
#include "support/unprivileged.h"
#include "workspace/walk.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_walk_test {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;

// Every test walks below a fresh scratch directory, which is the current
// directory, so that entry paths are short and relative as written. HOME and
// XDG_CONFIG_HOME point at empty directories so that the machine's own Git
// excludes cannot leak in.
class WalkTest : public ::testing::Test {
protected:
    WalkTest()
        : cwd_(scratch_.root()), home_("HOME", (scratch_.root() / "home").string()),
          xdg_("XDG_CONFIG_HOME", (scratch_.root() / "xdg").string()) {}

    void SetUp() override {
        for (fs::path dir = scratch_.root(); dir != dir.parent_path(); dir = dir.parent_path()) {
            for (const char* marker : {".git", ".jj", ".ignore", ".gitignore"}) {
                if (fs::exists(fs::symlink_status(dir / marker))) {
                    GTEST_SKIP() << "the scratch directory lies below " << (dir / marker);
                }
            }
        }
        scratch_.make_directory("home");
        scratch_.make_directory("xdg");
    }

    void write(const fs::path& relative, std::string_view bytes = "") {
        scratch_.write(relative, bytes);
    }
    void make_directory(const fs::path& relative) { scratch_.make_directory(relative); }

    testing::ScratchDirectory scratch_;

private:
    testing::CurrentDirectoryGuard cwd_;
    EnvironmentGuard home_;
    EnvironmentGuard xdg_;
};

// One line per item: "d", "f", "l" or "o" and the entry's path, with its
// ignore problems after " | "; or "error: " and the description.
std::vector<std::string> walk_lines(const fs::path& start, const WalkFileSystem& file_system = {}) {
    std::vector<std::string> lines;
    walk_directory(
        start,
        [&](const WalkItem& item) {
            if (item.kind == WalkItemKind::Error) {
                lines.push_back("error: " + item.error);
                return true;
            }
            const char* letter[] = {"d ", "f ", "l ", "o "};
            std::string line = letter[static_cast<int>(item.type)] + std::string(item.path);
            for (const std::string& problem : item.ignore_problems) {
                line += " | " + problem;
            }
            lines.push_back(line);
            return true;
        },
        file_system);
    return lines;
}

// A file system whose listings never tell the type of an entry, as on file
// systems that leave it unknown, so that every entry the walk wants to know
// about is examined on its own.
WalkFileSystem without_listed_types() {
    WalkFileSystem file_system;
    file_system.list = [](const DirectoryHandle& parent, std::string_view name,
                          const std::string& path) {
        DirectoryListing listing = list_directory(parent, name, path);
        for (ListedEntry& entry : listing.entries) {
            entry.type.reset();
        }
        return listing;
    };
    return file_system;
}

using Lines = std::vector<std::string>;

TEST_F(WalkTest, DepthFirstInByteOrderOfNames) {
    for (const char* name :
         {"t/a.md", "t/B.md", "t/a_b.md", "t/\xC3\xA9.md", "t/a/x.md", "t/a/b/y.md", "t/Z/z.md"}) {
        write(name);
    }
    make_directory("t/a/empty");
    EXPECT_EQ(walk_lines("t"),
              (Lines{"d t", "f t/B.md", "d t/Z", "f t/Z/z.md", "d t/a", "d t/a/b", "f t/a/b/y.md",
                     "d t/a/empty", "f t/a/x.md", "f t/a.md", "f t/a_b.md", "f t/\xC3\xA9.md"}));
}

TEST(WalkOrderTest, FileNameOrderIsUnsignedBytesShorterFirst) {
    EXPECT_EQ(file_name_order("B.md", "a.md"), std::strong_ordering::less);
    EXPECT_EQ(file_name_order("a", "a.md"), std::strong_ordering::less);
    EXPECT_EQ(file_name_order("a.md", "a_b.md"), std::strong_ordering::less);
    EXPECT_EQ(file_name_order("\xC3\xA9", "z"), std::strong_ordering::greater);
    EXPECT_EQ(file_name_order("a.md", "a.md"), std::strong_ordering::equal);
}

TEST_F(WalkTest, HiddenEntriesSkippedButNotTheStart) {
    for (const char* name :
         {".h/a.md", ".h/.b.md", ".h/.sub/c.md", ".h/sub/.d.md", ".h/sub/e.md"}) {
        write(name);
    }
    EXPECT_EQ(walk_lines(".h"), (Lines{"d .h", "f .h/a.md", "d .h/sub", "f .h/sub/e.md"}));

    testing::CurrentDirectoryGuard inside(scratch_.root() / ".h");
    EXPECT_EQ(walk_lines("."), (Lines{"d .", "f ./a.md", "d ./sub", "f ./sub/e.md"}));
}

TEST_F(WalkTest, DotIgnoreAppliesEverywhereGitignoreOnlyInARepository) {
    write("t/.ignore", "*.log\n");
    write("t/.gitignore", "*.tmp\n");
    write("t/sub/.ignore", "!keep.log\n");
    for (const char* name : {"t/a.log", "t/a.tmp", "t/sub/keep.log", "t/sub/other.log"}) {
        write(name);
    }
    EXPECT_EQ(walk_lines("t"), (Lines{"d t", "f t/a.tmp", "d t/sub", "f t/sub/keep.log"}));

    make_directory("t/.git");
    EXPECT_EQ(walk_lines("t"), (Lines{"d t", "d t/sub", "f t/sub/keep.log"}));
}

TEST_F(WalkTest, GitignoreNegationAndDirectoryOnlyPatterns) {
    make_directory("t/.jj");
    write("t/.gitignore", "*.tmp\nbuild/\n/top.md\n");
    write("t/sub/.gitignore", "!keep.tmp\n");
    for (const char* name : {"t/a.tmp", "t/top.md", "t/build/x.md", "t/sub/keep.tmp", "t/sub/b.tmp",
                             "t/sub/top.md", "t/sub/build"}) {
        write(name);
    }
    EXPECT_EQ(walk_lines("t"),
              (Lines{"d t", "d t/sub", "f t/sub/build", "f t/sub/keep.tmp", "f t/sub/top.md"}));
}

TEST_F(WalkTest, ExcludesOfTheRepositoryAndTheUser) {
    write("t/.git/info/exclude", "*.bak\n");
    write("xdg/git/ignore", "*.global\n");
    write("home/.config/git/ignore", "*.home\n");
    for (const char* name : {"t/a.bak", "t/a.global", "t/a.home", "t/a.md"}) {
        write(name);
    }
    EXPECT_EQ(walk_lines("t"), (Lines{"d t", "f t/a.home", "f t/a.md"}));
    {
        EnvironmentGuard no_xdg("XDG_CONFIG_HOME", "");
        EXPECT_EQ(walk_lines("t"), (Lines{"d t", "f t/a.global", "f t/a.md"}));
    }
    // Outside a repository neither applies.
    fs::remove_all("t/.git");
    EXPECT_EQ(walk_lines("t"),
              (Lines{"d t", "f t/a.bak", "f t/a.global", "f t/a.home", "f t/a.md"}));
}

TEST_F(WalkTest, GlobalExcludesFileNamedInTheGitConfiguration) {
    make_directory("t/.git");
    write("xdg/git/ignore", "*.global\n");
    write("xdg/git/config", "[core]\n\texcludesFile = ~/named\n");
    write("home/named", "*.named\n");
    for (const char* name : {"t/a.global", "t/a.named", "t/a.md", "t/a.shared"}) {
        write(name);
    }
    EXPECT_EQ(walk_lines("t"), (Lines{"d t", "f t/a.global", "f t/a.md", "f t/a.shared"}));

    // ~/.gitconfig is read after it and wins; a relative path is taken from
    // the top of the repository, where Git runs.
    write("home/.gitconfig", "[Core]\n\tExcludesFile = \"shared\" ; kept in the repository\n");
    write("t/shared", "*.shared\n");
    EXPECT_EQ(walk_lines("t"),
              (Lines{"d t", "f t/a.global", "f t/a.md", "f t/a.named", "f t/shared"}));

    // An empty value turns the global excludes off. A configuration that
    // Git would refuse counts up to the faulty line and is reported beside
    // the entry of the directory where the excludes were first needed.
    write("home/.gitconfig", "[core]\n\texcludesfile =\n[broken\n");
    const fs::path config = scratch_.root() / "home" / ".gitconfig";
    EXPECT_EQ(walk_lines("t"),
              (Lines{"d t | bad config line 3 in file " + config.string(), "f t/a.global",
                     "f t/a.md", "f t/a.named", "f t/a.shared", "f t/shared"}));
}

TEST_F(WalkTest, IgnoreFilesAboveTheStart) {
    // A repository two levels up: its .gitignore matches relative to itself.
    make_directory("repo/.git");
    write("repo/.gitignore", "*.tmp\n/src/top.md\n");
    write("repo/src/.ignore", "*.log\n");
    for (const char* name : {"repo/src/t/a.tmp", "repo/src/t/a.log", "repo/src/t/top.md",
                             "repo/src/top.md", "repo/src/t/b.md"}) {
        write(name);
    }
    EXPECT_EQ(walk_lines("repo/src/t"),
              (Lines{"d repo/src/t", "f repo/src/t/b.md", "f repo/src/t/top.md"}));
    EXPECT_EQ(walk_lines("repo/src"),
              (Lines{"d repo/src", "d repo/src/t", "f repo/src/t/b.md", "f repo/src/t/top.md"}));

    // Outside a repository only the .ignore files above count.
    write("plain/.ignore", "*.log\n");
    write("plain/.gitignore", "*.tmp\n");
    write("plain/t/a.log");
    write("plain/t/a.tmp");
    EXPECT_EQ(walk_lines("plain/t"), (Lines{"d plain/t", "f plain/t/a.tmp"}));
}

TEST_F(WalkTest, SymbolicLinksAreYieldedNotFollowed) {
    write("t/real/a.md");
    write("t/.ignore", "dir-only/\n");
    fs::create_directory_symlink("real", "t/dir-link");
    fs::create_directory_symlink("real", "t/dir-only");
    fs::create_symlink("real/a.md", "t/file-link");
    fs::create_symlink("missing", "t/dangling");
    ASSERT_EQ(::mkfifo("t/pipe", 0600), 0);
    EXPECT_EQ(walk_lines("t"), (Lines{"d t", "l t/dangling", "l t/dir-link", "l t/dir-only",
                                      "l t/file-link", "o t/pipe", "d t/real", "f t/real/a.md"}));
}

TEST_F(WalkTest, ProblemsWithIgnoreFilesBelowTheStartAreBesideTheEntry) {
    write("t/sub/.ignore", "[x\n*.log\n");
    write("t/sub/a.log");
    write("t/sub/b.md");
    EXPECT_EQ(walk_lines("t"),
              (Lines{"d t",
                     "d t/sub | invalid pattern in t/sub/.ignore on line 1: unclosed character "
                     "class",
                     "f t/sub/b.md"}));
}

TEST_F(WalkTest, InvalidIgnoreFileAboveTheStartIsAnError) {
    write("up/.ignore", "*.log\na\\");
    write("up/t/a.log");
    write("up/t/b.md");
    const fs::path above = scratch_.root() / "up" / ".ignore";
    EXPECT_EQ(walk_lines("up/t"), (Lines{"d up/t",
                                         "error: invalid pattern in " + above.string() +
                                             " on line 2: backslash at the end of the pattern",
                                         "f up/t/b.md"}));
}

std::string joined_lines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Permissions bind only users other than root: as root the walks run in a
// child that has become the unprivileged user.
TEST_F(WalkTest, UnreadableDirectoriesAndIgnoreFiles) {
    write("t/a/x.md");
    write("t/locked/y.md");
    write("t/z.md");
    write("up/.ignore", "*.log\n");
    write("up/t/b.md");
    // "listed" can be listed but not searched: the types of its entries come
    // from the listing, and its ignored and hidden entries are never examined.
    write("s/.ignore", "*.log\nbuild/\n");
    write("s/listed/a.md");
    write("s/listed/b.log");
    write("s/listed/.hidden");
    make_directory("s/listed/build");
    fs::permissions("t/locked", fs::perms::none);
    fs::permissions("up/.ignore", fs::perms::none);
    fs::permissions("s/listed",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto walks = [] {
        return joined_lines(walk_lines("t")) + joined_lines(walk_lines("up/t")) +
               joined_lines(walk_lines("s"));
    };
    const std::string result = ::geteuid() == 0 ? testing::run_unprivileged(walks) : walks();
    for (const char* path : {"t/locked", "up/.ignore", "s/listed"}) {
        fs::permissions(path, fs::perms::owner_all);
    }

    const fs::path above = scratch_.root() / "up" / ".ignore";
    EXPECT_EQ(result,
              joined_lines(
                  {"d t", "d t/a", "f t/a/x.md", "d t/locked",
                   "error: cannot read directory t/locked: Permission denied", "f t/z.md", "d up/t",
                   "error: cannot read ignore file " + above.string() + ": Permission denied",
                   "f up/t/b.md", "d s", "d s/listed", "f s/listed/a.md"}));
}

// Other programs create and delete files while the walk runs: an entry of a
// listing may be gone by the time it is examined or opened.
TEST_F(WalkTest, EntriesGoneSinceTheListingArePassedOver) {
    write("t/.ignore", "*.tmp\n");
    write("t/a.md");
    write("t/sub/b.md");
    WalkFileSystem file_system = without_listed_types();
    file_system.list = [list = file_system.list](const DirectoryHandle& parent,
                                                 std::string_view name, const std::string& path) {
        DirectoryListing listing = list(parent, name, path);
        if (listing.error) {
            return listing;
        }
        for (const char* gone : {"gone.md", ".gone.md.swp", "gone.tmp"}) {
            listing.entries.push_back(ListedEntry{gone, std::nullopt});
        }
        listing.entries.push_back(ListedEntry{"gone-directory", WalkEntryType::Directory});
        return listing;
    };
    EXPECT_EQ(walk_lines("t", file_system), (Lines{"d t", "f t/a.md", "d t/sub", "f t/sub/b.md"}));
}

// Hidden and ignored entries are judged before their type is read; the type
// is read only when the listing does not give it and the ignore rules need
// it, or the entry is kept. So entries that cannot be examined (as in a
// directory that can be listed but not searched) fail the walk only when
// they matter.
TEST_F(WalkTest, TypeIsReadOnlyForEntriesThatMatter) {
    write("t/.ignore", "*.log\nbuild/\n");
    write("t/.hidden");
    write("t/a.log");
    write("t/build/x.md");
    write("t/c.md");
    WalkFileSystem file_system = without_listed_types();
    std::vector<std::string> examined;
    file_system.examine = [&](const DirectoryHandle& parent, std::string_view name,
                              const std::string& path) {
        examined.push_back(path);
        return examine_entry(parent, name, path);
    };
    EXPECT_EQ(walk_lines("t", file_system), (Lines{"d t", "f t/c.md"}));
    EXPECT_EQ(examined, (Lines{"t/build", "t/c.md"}));

    file_system.examine = [](const DirectoryHandle&, std::string_view,
                             const std::string&) -> Expected<WalkEntryType, std::error_code> {
        return unexpected(std::make_error_code(std::errc::permission_denied));
    };
    EXPECT_EQ(walk_lines("t", file_system),
              (Lines{"d t", "error: cannot read the type of t/build: Permission denied",
                     "error: cannot read the type of t/c.md: Permission denied"}));
}

// A tree that branches at every level keeps many directories waiting for
// their later entries; past the limit of open directories the walk opens
// them by their paths, with the same result.
TEST_F(WalkTest, TreeBranchingAtEveryLevel) {
    constexpr int kDepth = 100;
    std::string directory = "t";
    Lines expected = {"d t"};
    Lines leaves;
    for (int level = 0; level < kDepth; ++level) {
        write(directory + "/z/f.md");
        expected.push_back("d " + directory + "/a");
        leaves.insert(leaves.begin(), {"d " + directory + "/z", "f " + directory + "/z/f.md"});
        directory += "/a";
    }
    write(directory + "/f.md");
    expected.push_back("f " + directory + "/f.md");
    expected.insert(expected.end(), leaves.begin(), leaves.end());
    EXPECT_EQ(walk_lines("t"), expected);
    EXPECT_EQ(walk_lines("t", without_listed_types()), expected);
}

TEST_F(WalkTest, VisitorStopsTheWalk) {
    for (const char* name : {"t/a/x.md", "t/a/y.md", "t/b.md"}) {
        write(name);
    }
    std::vector<std::string> seen;
    walk_directory("t", [&](const WalkItem& item) {
        seen.emplace_back(item.path);
        return item.path != "t/a/x.md";
    });
    EXPECT_EQ(seen, (Lines{"t", "t/a", "t/a/x.md"}));
}

} // namespace
} // namespace workspace_walk_test
} // namespace tovrin
