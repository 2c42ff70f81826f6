// Attributes files that are symbolic links are refused, never read or
// written through: such a link may lead outside the repository, and Git
// itself does not follow a linked attributes file either.

#include "git_filter/adopt_command.h"
#include "git_filter/attributes.h"
#include "git_filter/repository_commands.h"
#include "git_filter/text_file.h"
#include "git_test_repository.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_linked_attributes_test {
namespace {

namespace fs = std::filesystem;
using testing::GitTestRepository;
using testing::ScratchDirectory;

// The text behind each link is a working filter line. Code that followed the link would read
// usable attributes and go on, so an expected error can only come from refusing the link itself.
constexpr const char* kOutsideText = "*.md filter=tovrin-md\n";
constexpr const char* kRefusal = "refusing to follow a symbolic link";

// Opening the path follows links, unlike the functions under test. A file that cannot be opened
// gives an empty string, which matches none of the texts compared below.
std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LinkedAttributesFiles, TextFilesRefuseLinks) {
    ScratchDirectory scratch;
    const fs::path outside = scratch.write("outside.txt", kOutsideText);
    const fs::path link = scratch.root() / "link";
    fs::create_symlink(outside, link);
    // A lookup that follows links would call this path absent, and opening it for writing would
    // create "nowhere". The link itself has to be examined to tell it from a missing file.
    const fs::path dangling = scratch.root() / "dangling";
    fs::create_symlink(scratch.root() / "nowhere", dangling);

    for (const fs::path& path : {link, dangling}) {
        auto read = read_text_file(path);
        ASSERT_FALSE(read) << path;
        // A link must not count as missing, even when its target is, since an absent file is a
        // different case from one that is refused.
        EXPECT_FALSE(read.error().missing);
        EXPECT_EQ(read.error().reason, kRefusal);
        EXPECT_EQ(write_text_file(path, "new\n"), std::optional<std::string>(kRefusal));

        // Appending has to read the present lines first, so it fails at the read, with the same
        // reason wrapped in the path and its own wording.
        auto added = append_attribute_lines(path, {"a.md filter=tovrin-md"});
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error(), path.string() + ": failed to read attributes: " + kRefusal);
    }
    EXPECT_EQ(bytes_of(outside), kOutsideText);
    EXPECT_FALSE(fs::exists(scratch.root() / "nowhere"));
}

TEST(LinkedAttributesFiles, CommandsRefuseATrackedLinkedSharedFile) {
    GitTestRepository repo;
    const fs::path outside = repo.scratch().write("outside/.gitattributes", kOutsideText);
    fs::create_symlink(outside, repo.top() / ".gitattributes");
    repo.write("a.md", "A\n");
    // With the link committed the tree is clean, so uncommitted changes cannot be the cause of the
    // refusals.
    repo.commit_all();
    const std::string shared = (repo.top() / ".gitattributes").string();
    const OptionalPath top = repo.top();
    const OptionalPath program = fs::path("/opt/tovrin");

    auto adopt = git_filter_adopt_text(top, program, 72, {});
    ASSERT_FALSE(adopt);
    EXPECT_EQ(adopt.error(), shared + ": failed to read file: " + kRefusal);

    auto check = git_filter_check_text(top, 72);
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error(), shared + ": failed to read shared Git attributes: " + kRefusal);

    auto join = git_filter_join_text(top, program, 72);
    ASSERT_FALSE(join);
    EXPECT_EQ(join.error(), shared + ": failed to read shared Git attributes: " + kRefusal);

    EXPECT_EQ(bytes_of(outside), kOutsideText);
    // Replacing the link by a regular file would leave the outside text intact as well, so the
    // link is checked separately.
    EXPECT_TRUE(fs::is_symlink(repo.top() / ".gitattributes"));
}

TEST(LinkedAttributesFiles, SetupRefusesALinkedLocalFile) {
    GitTestRepository repo;
    const fs::path outside = repo.scratch().write("outside/attributes", "# mine\n");
    const fs::path local = repo.top() / ".git" / "info" / "attributes";
    // This succeeds whether or not git init has already made the info directory.
    fs::create_directories(local.parent_path());
    fs::create_symlink(outside, local);

    auto setup = git_filter_setup_text(OptionalPath(repo.top()), fs::path("/opt/tovrin"), 72, {});
    ASSERT_FALSE(setup);
    EXPECT_EQ(setup.error(), local.string() + ": failed to read attributes: " + kRefusal);
    EXPECT_EQ(bytes_of(outside), "# mine\n");
}

} // namespace
} // namespace git_filter_linked_attributes_test
} // namespace tovrin
