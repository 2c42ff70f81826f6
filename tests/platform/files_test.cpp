#include "platform/files.h"
#include "support/scratch_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

std::string read_back(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? *bytes : std::string();
}

TEST(ReadFileBytes, ReadsEveryByteOrTellsWhyNot) {
    testing::ScratchDirectory scratch;
    const std::string bytes("a\0b\r\n\xFF", 6);
    EXPECT_EQ(read_back(scratch.write("f.bin", bytes)), bytes);
    const auto missing = read_file_bytes(scratch.root() / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(ReplaceFileContents, ReplacesTheTextAndKeepsThePermissions) {
    testing::ScratchDirectory scratch;
    const fs::path file = scratch.write("notes.md", "old text that is longer\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    EXPECT_EQ(replace_file_contents(file, "new\n"), std::nullopt);
    EXPECT_EQ(read_back(file), "new\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // No temporary file is left beside it.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(scratch.root())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(ReplaceFileContents, RewritesTheTargetOfASymbolicLink) {
    testing::ScratchDirectory scratch;
    const fs::path target = scratch.write("real/notes.md", "old\n");
    const fs::path link = scratch.root() / "link.md";
    fs::create_symlink(target, link);
    EXPECT_EQ(replace_file_contents(link, "new\n"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(read_back(target), "new\n");
}

TEST(ReplaceFileContents, LeavesAFileItMayNotWriteAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write every file";
    }
    testing::ScratchDirectory scratch;
    const fs::path file = scratch.write("locked.md", "old\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(replace_file_contents(file, "new\n"), "Permission denied");
    EXPECT_EQ(read_back(file), "old\n");
}

TEST(ReplaceFileContents, ReportsAMissingFile) {
    testing::ScratchDirectory scratch;
    EXPECT_EQ(replace_file_contents(scratch.root() / "gone.md", "x"), "No such file or directory");
}

} // namespace
} // namespace tovrin
