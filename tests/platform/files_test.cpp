#include "platform/files.h"
#include "platform/interrupt_cleanup.h"
#include "support/scratch_directory.h"
#include "support/syscall_trace.h"
#include "support/unprivileged.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovrin {
namespace platform_files_test {
namespace {

namespace fs = std::filesystem;

std::string read_back(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? *bytes : std::string();
}

struct stat stat_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

std::vector<std::string> entry_names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadFileBytes, ReadsEveryByteOrTellsWhyNot) {
    testing::ScratchDirectory scratch;
    const std::string bytes("a\0b\r\n\xFF", 6);
    EXPECT_EQ(read_back(scratch.write("f.bin", bytes)), bytes);
    const auto missing = read_file_bytes(scratch.root() / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "No such file or directory");
}

// The stamp of a read names the file and its state; a file changed within
// the last moments cannot be judged by its times.
TEST(ReadFileBytes, StampsTheFileItRead) {
    testing::ScratchDirectory scratch;
    const fs::path file = scratch.write("f.md", "text\n");
    FileStamp stamp;
    ASSERT_TRUE(read_file_bytes(file, &stamp).has_value());
    const struct stat info = stat_of(file);
    EXPECT_EQ(stamp.device, info.st_dev);
    EXPECT_EQ(stamp.inode, info.st_ino);
    EXPECT_EQ(stamp.size, 5);
    EXPECT_EQ(stamp.changed.tv_nsec, info.st_ctim.tv_nsec);
    EXPECT_FALSE(stamp.times_trusted);
    EXPECT_FALSE(stamp.bytes.has_value());
}

// Whether a file is still the one that was read, judged from a stamp against
// its present state: identity and size always; then the times where they
// can be trusted, else the kept bytes (which also clear a file whose times
// moved but whose bytes did not). Untrusted times without kept bytes are
// compared as they are.
TEST(StillAsRead, ComparesIdentitySizeAndTimesOrTheKeptBytes) {
    testing::ScratchDirectory scratch;
    const fs::path file = scratch.write("f.md", "same\n");
    const struct stat now = stat_of(file);
    FileStamp read;
    read.device = now.st_dev;
    read.inode = now.st_ino;
    read.size = now.st_size;
    read.modified = now.st_mtim;
    read.changed = now.st_ctim;
    struct Case {
        const char* name;
        std::function<void(FileStamp&)> change; // the stamp of a read that differs from now
        bool still;
    };
    const auto earlier = [](timespec& time) { time.tv_sec -= 10; };
    const Case cases[] = {
        {"same times, trusted", [](FileStamp& s) { s.times_trusted = true; }, true},
        {"same times, untrusted, no bytes", [](FileStamp&) {}, true},
        {"same times, untrusted, same bytes", [](FileStamp& s) { s.bytes = "same\n"; }, true},
        {"same times, untrusted, other bytes", [](FileStamp& s) { s.bytes = "SAME\n"; }, false},
        {"change time moved, trusted",
         [&](FileStamp& s) {
             s.times_trusted = true;
             earlier(s.changed);
         },
         false},
        {"modification time moved, untrusted, no bytes", [&](FileStamp& s) { earlier(s.modified); },
         false},
        {"times moved, same bytes",
         [&](FileStamp& s) {
             earlier(s.changed);
             s.bytes = "same\n";
         },
         true},
        {"times moved, other bytes",
         [&](FileStamp& s) {
             earlier(s.changed);
             s.bytes = "SAME\n";
         },
         false},
        {"another size", [](FileStamp& s) { s.size += 1; }, false},
        {"another inode",
         [](FileStamp& s) {
             s.inode += 1;
             s.bytes = "same\n";
         },
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FileStamp stamp = read;
        test.change(stamp);
        EXPECT_EQ(still_as_read(file, now, stamp), test.still);
    }
}

// Set-user and set-group bits survive too: giving the new file its owner
// clears them, so the mode is set after the owner.
TEST(ReplaceFileContents, ReplacesTheTextAndKeepsThePermissions) {
    for (const mode_t mode : {0640, 06755}) {
        SCOPED_TRACE(mode);
        testing::ScratchDirectory scratch;
        const fs::path file = scratch.write("notes.md", "old text that is longer\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        EXPECT_EQ(replace_file_contents(file, "new\n"), std::nullopt);
        EXPECT_EQ(read_back(file), "new\n");
        EXPECT_EQ(stat_of(file).st_mode & 07777, mode);
        // No temporary file is left beside it.
        EXPECT_EQ(entry_names(scratch.root()), std::vector<std::string>{"notes.md"});
    }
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

// Renaming a new file over a hard link would leave the other names with the
// old text.
TEST(ReplaceFileContents, WritesAHardLinkedFileInPlace) {
    testing::ScratchDirectory scratch;
    const fs::path file = scratch.write("a.md", "old text, longer than the new\n");
    const fs::path other = scratch.root() / "b.md";
    fs::create_hard_link(file, other);
    const ino_t inode = stat_of(file).st_ino;
    EXPECT_EQ(replace_file_contents(file, "new\n"), std::nullopt);
    EXPECT_EQ(read_back(file), "new\n");
    EXPECT_EQ(read_back(other), "new\n");
    EXPECT_EQ(stat_of(file).st_ino, inode);
    EXPECT_EQ(stat_of(file).st_nlink, 2u);
    EXPECT_EQ(entry_names(scratch.root()), (std::vector<std::string>{"a.md", "b.md"}));
}

// The temporary name adds 15 bytes to the file name: ".", ".tovrin-" and six
// random characters. Up to the limit the file is replaced through a rename
// (a new inode); past it the file is written in place.
TEST(ReplaceFileContents, WritesInPlaceWhenTheTemporaryNameWouldBeTooLong) {
    const long name_max = ::pathconf(fs::temp_directory_path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 15);
    const std::size_t longest_renamed = static_cast<std::size_t>(name_max) - 15;
    for (const std::size_t length :
         {longest_renamed, longest_renamed + 1, static_cast<std::size_t>(name_max)}) {
        SCOPED_TRACE(length);
        testing::ScratchDirectory scratch;
        const std::string name = std::string(length - 3, 'n') + ".md";
        const fs::path file = scratch.write(name, "old\n");
        const ino_t inode = stat_of(file).st_ino;
        EXPECT_EQ(replace_file_contents(file, "new\n"), std::nullopt);
        EXPECT_EQ(read_back(file), "new\n");
        EXPECT_EQ(stat_of(file).st_ino == inode, length > longest_renamed);
        EXPECT_EQ(entry_names(scratch.root()), std::vector<std::string>{name});
    }
}

enum class Owner { Writer, Root };

struct OwnershipCase {
    const char* name;
    Owner directory_owner;
    mode_t directory_mode;
    Owner file_owner;
    Owner file_group;
    mode_t file_mode;
    std::optional<std::string> failure;
};

// Cases where the writer is an ordinary user. Where a rename would fail, or
// would hand the file to the writer, the file is written in place: same
// inode, owner and group. A file the writer may not write is refused.
TEST(ReplaceFileContents, KeepsOwnershipAndWritesWhereTheWriterMayAsAnOrdinaryUser) {
    if (!testing::can_run_unprivileged()) {
        GTEST_SKIP() << testing::kNeedsRoot;
    }
    const testing::UserIds writer = testing::unprivileged_user();
    const OwnershipCase cases[] = {
        {"another user's file that all may write", Owner::Writer, 0755, Owner::Root, Owner::Root,
         0666, std::nullopt},
        {"own file in a directory the writer may not write", Owner::Root, 0755, Owner::Writer,
         Owner::Writer, 0644, std::nullopt},
        {"another user's file in a sticky directory", Owner::Root, 01777, Owner::Root, Owner::Root,
         0666, std::nullopt},
        {"own file in a sticky directory", Owner::Root, 01777, Owner::Writer, Owner::Writer, 0644,
         std::nullopt},
        {"own file of a group the writer is not in", Owner::Writer, 0755, Owner::Writer,
         Owner::Root, 0664, std::nullopt},
        {"another user's file the writer may not write", Owner::Writer, 0755, Owner::Root,
         Owner::Root, 0644, "Permission denied"},
    };
    const auto uid_of = [&](Owner owner) { return owner == Owner::Root ? 0 : writer.uid; };
    const auto gid_of = [&](Owner owner) { return owner == Owner::Root ? 0 : writer.gid; };
    for (const OwnershipCase& test : cases) {
        SCOPED_TRACE(test.name);
        testing::ScratchDirectory scratch;
        const fs::path directory = scratch.make_directory("dir");
        const fs::path file = scratch.write("dir/notes.md", "old text, longer than the new\n");
        ASSERT_EQ(::chown(file.c_str(), uid_of(test.file_owner), gid_of(test.file_group)), 0);
        ASSERT_EQ(::chmod(file.c_str(), test.file_mode), 0);
        ASSERT_EQ(
            ::chown(directory.c_str(), uid_of(test.directory_owner), gid_of(test.directory_owner)),
            0);
        ASSERT_EQ(::chmod(directory.c_str(), test.directory_mode), 0);
        const struct stat before = stat_of(file);

        const std::string result = testing::run_unprivileged(
            [&] { return replace_file_contents(file, "new\n").value_or("written"); });

        const struct stat after = stat_of(file);
        EXPECT_EQ(result, test.failure.value_or("written"));
        EXPECT_EQ(read_back(file), test.failure ? "old text, longer than the new\n" : "new\n");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(entry_names(directory), std::vector<std::string>{"notes.md"});
    }
}

// The new text reaches the disk before the rename makes it the file's, and
// the directory entry after it; a crash right after the run then never
// leaves an empty file. Written in place, the file is flushed too.
TEST(ReplaceFileContents, FlushesTheTextBeforeTheRenameAndTheDirectoryAfterIt) {
    testing::ScratchDirectory scratch;
    const fs::path plain = scratch.write("plain.md", "old\n");
    const fs::path linked = scratch.write("linked.md", "old\n");
    fs::create_hard_link(linked, scratch.root() / "link.md");
    for (const fs::path& file : {plain, linked}) {
        SCOPED_TRACE(file);
        const testing::SyscallTrace trace = testing::trace_system_calls(
            [&] { ::_exit(replace_file_contents(file, "new\n") ? 1 : 0); });
        if (!trace.traced) {
            GTEST_SKIP() << trace.why_not;
        }
        ASSERT_TRUE(WIFEXITED(trace.wait_status) && WEXITSTATUS(trace.wait_status) == 0);
        EXPECT_EQ(read_back(file), "new\n");
        const auto& calls = trace.calls;
        const auto rename = std::find_if(calls.begin(), calls.end(), testing::is_rename_call);
        if (file == plain) {
            ASSERT_NE(rename, calls.end());
            EXPECT_TRUE(std::any_of(calls.begin(), rename, testing::is_flush_call));
            EXPECT_TRUE(std::any_of(rename, calls.end(), testing::is_flush_call));
        } else {
            EXPECT_EQ(rename, calls.end());
            EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), testing::is_flush_call));
        }
    }
}

// SIGTERM arrives while the temporary file exists (as its flush returns):
// the file keeps its old text, the temporary file is removed, and the
// process ends by the signal.
TEST(ReplaceFileContents, AnInterruptedWriteLeavesNoTemporaryFileBehind) {
    testing::ScratchDirectory scratch;
    const fs::path file = scratch.write("notes.md", "old\n");
    const testing::SyscallTrace trace = testing::trace_system_calls(
        [&] {
            install_interrupt_cleanup();
            replace_file_contents(file, "new\n");
        },
        testing::is_flush_call);
    if (!trace.traced) {
        GTEST_SKIP() << trace.why_not;
    }
    EXPECT_TRUE(WIFSIGNALED(trace.wait_status) && WTERMSIG(trace.wait_status) == SIGTERM)
        << trace.wait_status;
    EXPECT_EQ(read_back(file), "old\n");
    EXPECT_EQ(entry_names(scratch.root()), std::vector<std::string>{"notes.md"});
}

} // namespace
} // namespace platform_files_test
} // namespace tovrin
