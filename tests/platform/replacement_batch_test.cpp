#include "platform/files.h"
#include "platform/interrupt_cleanup.h"
#include "platform/replacement_batch.h"
#include "support/scratch_directory.h"
#include "support/syscall_trace.h"
#include "support/unprivileged.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovrin {
namespace platform_replacement_batch_test {
namespace {

namespace fs = std::filesystem;

std::string read_back(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? *bytes : std::string();
}

ino_t inode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// Every entry below the root, directories included, sorted.
std::vector<std::string> tree_names(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        names.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct CommandResult {
    int status = -1;
    std::string output; // standard output and error
};

CommandResult run_command(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), count);
    }
    result.status = ::pclose(pipe);
    return result;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Sets up attributes with the acl and attr tools; a reason to skip when the
// tools are missing or the file system of the scratch directory does not
// take the attribute.
std::optional<std::string> run_tool(const std::string& command) {
    const CommandResult result = run_command(command);
    if (result.status == 0) {
        return std::nullopt;
    }
    if (result.output.find("not found") != std::string::npos) {
        return "the acl and attr tools are not installed: " + result.output;
    }
    if (result.output.find("not supported") != std::string::npos) {
        return "the file system of the test does not support this attribute: " + result.output;
    }
    ADD_FAILURE() << command << ": " << result.output;
    return "the tool failed";
}

// Every extended attribute of the file, as getfattr dumps them (ACLs
// included), without the file name line.
std::string attribute_dump(const fs::path& path) {
    const CommandResult result =
        run_command("getfattr --absolute-names -d -m - -e hex " + quoted(path));
    EXPECT_EQ(result.status, 0) << result.output;
    const std::size_t first_line_end = result.output.find('\n');
    return first_line_end == std::string::npos ? result.output
                                               : result.output.substr(first_line_end + 1);
}

std::string acl_listing(const fs::path& path) {
    const CommandResult result = run_command("getfacl -cp " + quoted(path));
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

// An ACL entry and a user attribute come through the
// rename (a new inode) unchanged, with the mode; so does a file with an
// attribute only, and one with an ACL that has a mask of its own.
TEST(ReplacementAttributes, AclsAndExtendedAttributesSurviveTheRename) {
    struct Case {
        const char* name;
        const char* setup; // shell commands on $f
    };
    const Case cases[] = {
        {"acl entry and user attribute",
         "setfacl -m u:nobody:rw $f && setfattr -n user.note -v x $f"},
        {"user attributes only", "setfattr -n user.a -v 1 $f && setfattr -n user.b -v 0x00ff $f"},
        {"acl with a narrow mask", "setfacl -m u:nobody:rwx,g::r,m::r $f"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        testing::ScratchDirectory scratch;
        const fs::path file = scratch.write("f.md", "old text\n");
        if (auto skip = run_tool("f=" + quoted(file) + "; " + test.setup)) {
            GTEST_SKIP() << *skip;
        }
        const std::string attributes = attribute_dump(file);
        const std::string acl = acl_listing(file);
        ASSERT_FALSE(attributes.empty());
        const ino_t inode = inode_of(file);

        EXPECT_EQ(replace_file_contents(file, "new\n"), std::nullopt);
        EXPECT_EQ(read_back(file), "new\n");
        EXPECT_NE(inode_of(file), inode) << "replaced through a rename";
        EXPECT_EQ(attribute_dump(file), attributes);
        EXPECT_EQ(acl_listing(file), acl);
        EXPECT_EQ(tree_names(scratch.root()), std::vector<std::string>{"f.md"});
    }
}

// A directory with a default ACL gives every new file an ACL: the new file
// must not keep one that the old file did not have, nor lose the one the old
// file had instead.
TEST(ReplacementAttributes, AnInheritedAclDoesNotStickToTheNewFile) {
    testing::ScratchDirectory scratch;
    const fs::path directory = scratch.make_directory("shared");
    const fs::path plain = scratch.write("shared/plain.md", "old\n");
    const fs::path own = scratch.write("shared/own.md", "old\n");
    if (auto skip = run_tool("setfacl -b " + quoted(plain) + " && setfacl -m u:nobody:r " +
                             quoted(own) + " && setfacl -d -m u:nobody:rwx " + quoted(directory))) {
        GTEST_SKIP() << *skip;
    }
    for (const fs::path& file : {plain, own}) {
        SCOPED_TRACE(file);
        const std::string attributes = attribute_dump(file);
        const std::string acl = acl_listing(file);
        EXPECT_EQ(replace_file_contents(file, "new\n"), std::nullopt);
        EXPECT_EQ(read_back(file), "new\n");
        EXPECT_EQ(attribute_dump(file), attributes);
        EXPECT_EQ(acl_listing(file), acl);
    }
}

// An ordinary user may read a security attribute that only an administrator
// may set: the new file could not carry it, so the file is written in place
// (same inode) and keeps it.
TEST(ReplacementAttributes, AnAttributeTheWriterCannotSetMeansAnInPlaceWrite) {
    if (!testing::can_run_unprivileged()) {
        GTEST_SKIP() << testing::kNeedsRoot;
    }
    testing::ScratchDirectory scratch;
    const fs::path directory = scratch.make_directory("dir");
    const fs::path file = scratch.write("dir/notes.md", "old text, longer than the new\n");
    if (auto skip = run_tool("setfattr -n security.tovrin-test -v kept " + quoted(file))) {
        GTEST_SKIP() << *skip;
    }
    const testing::UserIds writer = testing::unprivileged_user();
    ASSERT_EQ(::chown(directory.c_str(), writer.uid, writer.gid), 0);
    ASSERT_EQ(::chown(file.c_str(), writer.uid, writer.gid), 0);
    const std::string attributes = attribute_dump(file);
    const ino_t inode = inode_of(file);

    const std::string result = testing::run_unprivileged(
        [&] { return replace_file_contents(file, "new\n").value_or("written"); });

    EXPECT_EQ(result, "written");
    EXPECT_EQ(read_back(file), "new\n");
    EXPECT_EQ(inode_of(file), inode);
    EXPECT_EQ(attribute_dump(file), attributes);
    EXPECT_EQ(tree_names(directory), std::vector<std::string>{"notes.md"});
}

struct BatchFiles {
    testing::ScratchDirectory scratch;
    std::vector<fs::path> files;

    // Files a/0.md, a/1.md, b/2.md, ... alternating between two directories.
    explicit BatchFiles(int count) {
        for (int index = 0; index < count; ++index) {
            files.push_back(scratch.write(std::string(index % 2 == 0 ? "a/" : "b/") +
                                              std::to_string(index) + ".md",
                                          "old " + std::to_string(index) + "\n"));
        }
    }

    static std::string new_text(std::size_t index) { return "new " + std::to_string(index) + "\n"; }

    std::optional<std::string> stage_all(ReplacementBatch& batch) const {
        for (std::size_t index = 0; index < files.size(); ++index) {
            if (auto failure = batch.stage(files[index], new_text(index))) {
                return failure;
            }
        }
        return std::nullopt;
    }

    // Which files hold their new text ('n') or their old one ('o').
    std::string states() const {
        std::string result;
        for (std::size_t index = 0; index < files.size(); ++index) {
            const std::string text = read_back(files[index]);
            result += text == new_text(index)                         ? 'n'
                      : text == "old " + std::to_string(index) + "\n" ? 'o'
                                                                      : '?';
        }
        return result;
    }

    std::vector<std::string> expected_names() const {
        std::vector<std::string> names{"a", "b"};
        for (const fs::path& file : files) {
            names.push_back(fs::relative(file, scratch.root()).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The promise of the flushes for the price of a few: every new text reaches
// the disk (one syncfs for the one file system) before the first rename, and
// each of the two directories is flushed once, after the last rename.
TEST(ReplacementBatch, FlushesOnceBeforeTheRenamesAndEachDirectoryOnceAfter) {
    BatchFiles setup(6);
    const testing::SyscallTrace trace = testing::trace_system_calls([&] {
        ReplacementBatch batch;
        const bool done = !setup.stage_all(batch) && !batch.commit().failure;
        ::_exit(done ? 0 : 1);
    });
    if (!trace.traced) {
        GTEST_SKIP() << trace.why_not;
    }
    ASSERT_TRUE(WIFEXITED(trace.wait_status) && WEXITSTATUS(trace.wait_status) == 0);
    EXPECT_EQ(setup.states(), "nnnnnn");
    EXPECT_EQ(tree_names(setup.scratch.root()), setup.expected_names());

    const auto& calls = trace.calls;
    const auto first_rename = std::find_if(calls.begin(), calls.end(), testing::is_rename_call);
    const auto last_rename =
        std::find_if(calls.rbegin(), calls.rend(), testing::is_rename_call).base();
    ASSERT_NE(first_rename, calls.end());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), testing::is_rename_call), 6);
    EXPECT_EQ(std::count_if(calls.begin(), first_rename, testing::is_syncfs_call), 1);
    EXPECT_EQ(std::count_if(calls.begin(), first_rename, testing::is_flush_call), 0);
    EXPECT_EQ(std::count_if(first_rename, calls.end(), testing::is_syncfs_call), 0);
    EXPECT_EQ(std::count_if(last_rename, calls.end(), testing::is_flush_call), 2);
}

// A failure ends the batch at its file: the files staged before it are
// replaced, it and the later ones keep their old text, and no temporary file
// is left. Here the third file became a directory after it was staged, so
// its rename fails.
TEST(ReplacementBatch, AFailedRenameLeavesEarlierFilesNewAndLaterOnesOld) {
    BatchFiles setup(5);
    ReplacementBatch batch;
    ASSERT_EQ(setup.stage_all(batch), std::nullopt);
    const fs::path& broken = setup.files[2];
    fs::remove(broken);
    fs::create_directory(broken);

    const auto failure = batch.commit().failure;
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->path, broken);
    EXPECT_EQ(failure->message, "Is a directory");
    EXPECT_EQ(read_back(setup.files[0]), BatchFiles::new_text(0));
    EXPECT_EQ(read_back(setup.files[1]), BatchFiles::new_text(1));
    EXPECT_EQ(read_back(setup.files[3]), "old 3\n");
    EXPECT_EQ(read_back(setup.files[4]), "old 4\n");
    EXPECT_EQ(tree_names(setup.scratch.root()), setup.expected_names());
    EXPECT_EQ(batch.size(), 0u);
}

// A batch given up before its commit removes its temporary files; the files
// keep their old text.
TEST(ReplacementBatch, AnUncommittedBatchLeavesNothingBehind) {
    BatchFiles setup(4);
    {
        ReplacementBatch batch;
        ASSERT_EQ(setup.stage_all(batch), std::nullopt);
        EXPECT_EQ(batch.size(), 4u);
        EXPECT_GT(tree_names(setup.scratch.root()).size(), setup.expected_names().size());
    }
    EXPECT_EQ(setup.states(), "oooo");
    EXPECT_EQ(tree_names(setup.scratch.root()), setup.expected_names());
}

// SIGTERM at each step of a commit: while the new texts are flushed, and as
// the second rename returns. The files renamed by then hold their new text,
// every other file its old one, and no temporary file is left; the process
// ends by the signal.
TEST(ReplacementBatch, AnInterruptedCommitLeavesWholeFilesAndNoTemporaryFile) {
    struct Case {
        const char* name;
        std::function<bool(long)> interrupt_at;
        std::string states;
    };
    int renames = 0;
    const Case cases[] = {
        {"during the flush", testing::is_syncfs_call, "oooo"},
        {"at the second rename",
         [&renames](long number) { return testing::is_rename_call(number) && ++renames == 2; },
         "nnoo"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BatchFiles setup(4);
        const testing::SyscallTrace trace = testing::trace_system_calls(
            [&] {
                install_interrupt_cleanup();
                ReplacementBatch batch;
                if (!setup.stage_all(batch)) {
                    batch.commit();
                }
            },
            test.interrupt_at);
        if (!trace.traced) {
            GTEST_SKIP() << trace.why_not;
        }
        EXPECT_TRUE(WIFSIGNALED(trace.wait_status) && WTERMSIG(trace.wait_status) == SIGTERM)
            << trace.wait_status;
        EXPECT_EQ(setup.states(), test.states);
        EXPECT_EQ(tree_names(setup.scratch.root()), setup.expected_names());
    }
}

// The hidden temporary files in a directory, by name.
std::vector<fs::path> temporaries_in(const fs::path& directory) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.find(".tovrin-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// A file with a second name, which is therefore written in place.
struct LinkedFile {
    static constexpr std::string_view kOld =
        "old line one\nold line two\nold line three\nold line four\n";
    static constexpr std::string_view kNew = "new\n";
    testing::ScratchDirectory scratch;
    fs::path file = scratch.write("a.md", kOld);
    LinkedFile() { fs::create_hard_link(file, scratch.root() / "b.md"); }

    void write_it() const {
        ReplacementBatch batch;
        if (!batch.stage(file, std::string(kNew))) {
            batch.commit();
        }
    }
};

// The calls that move text to disk, in the order an in-place write makes
// them: the copy is written and flushed, then the file is written, cut to
// length and flushed, and only then is the copy removed.
TEST(InPlaceWrite, KeepsACompleteCopyOnDiskUntilTheFileIsWhole) {
    LinkedFile setup;
    const testing::SyscallTrace trace = testing::trace_system_calls([&] { setup.write_it(); });
    if (!trace.traced) {
        GTEST_SKIP() << trace.why_not;
    }
    ASSERT_TRUE(WIFEXITED(trace.wait_status) && WEXITSTATUS(trace.wait_status) == 0);
    std::string steps;
    for (const long call : trace.calls) {
        steps += testing::is_write_call(call)      ? "write "
                 : testing::is_flush_call(call)    ? "flush "
                 : testing::is_syncfs_call(call)   ? "flush "
                 : testing::is_truncate_call(call) ? "truncate "
                 : testing::is_unlink_call(call)   ? "remove "
                                                   : "";
    }
    EXPECT_EQ(steps, "write flush write truncate flush remove ");
    EXPECT_EQ(read_back(setup.file), LinkedFile::kNew);
    EXPECT_EQ(read_back(setup.scratch.root() / "b.md"), LinkedFile::kNew);
    EXPECT_EQ(temporaries_in(setup.scratch.root()), std::vector<fs::path>{});
}

// A crash (SIGKILL) between the steps: the file is whole, old or new, or
// else damaged beside a complete copy of its new text; a copy is left in
// every case, and holds the new text.
TEST(InPlaceWrite, ACrashBetweenTheStepsLeavesTheNewTextInTheCopy) {
    struct Case {
        const char* name;
        std::function<bool(long)> is_step;
        int occurrence; // of the step, from 1
        std::string file_after;
    };
    const std::string damaged =
        std::string(LinkedFile::kNew) + std::string(LinkedFile::kOld.substr(4));
    const Case cases[] = {
        {"before the file is written", testing::is_write_call, 2, std::string(LinkedFile::kOld)},
        {"with the file written but not cut to length", testing::is_truncate_call, 1, damaged},
        {"before the copy is removed", testing::is_unlink_call, 1, std::string(LinkedFile::kNew)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LinkedFile setup;
        int seen = 0;
        const testing::SyscallTrace trace = testing::trace_system_calls(
            [&] { setup.write_it(); },
            [&](long call) { return test.is_step(call) && ++seen == test.occurrence; }, SIGKILL);
        if (!trace.traced) {
            GTEST_SKIP() << trace.why_not;
        }
        EXPECT_TRUE(WIFSIGNALED(trace.wait_status) && WTERMSIG(trace.wait_status) == SIGKILL)
            << trace.wait_status;
        EXPECT_EQ(read_back(setup.file), test.file_after);
        const std::vector<fs::path> copies = temporaries_in(setup.scratch.root());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].filename().string().substr(0, 12), ".a.md.tovrin");
        EXPECT_EQ(read_back(copies[0]), LinkedFile::kNew);
    }
}

// SIGTERM as the file's write begins waits until the file is whole, then
// removes the copy and ends the process.
TEST(InPlaceWrite, AnInterruptDuringTheWriteLeavesTheFileWholeAndNoCopy) {
    LinkedFile setup;
    int writes = 0;
    const testing::SyscallTrace trace = testing::trace_system_calls(
        [&] {
            install_interrupt_cleanup();
            setup.write_it();
        },
        [&](long call) { return testing::is_write_call(call) && ++writes == 2; });
    if (!trace.traced) {
        GTEST_SKIP() << trace.why_not;
    }
    EXPECT_TRUE(WIFSIGNALED(trace.wait_status) && WTERMSIG(trace.wait_status) == SIGTERM)
        << trace.wait_status;
    EXPECT_EQ(read_back(setup.file), LinkedFile::kNew);
    EXPECT_EQ(temporaries_in(setup.scratch.root()), std::vector<fs::path>{});
}

// A file staged with the stamp of its read and then edited, replaced or
// deleted before the commit keeps what is on disk and is reported; a file
// saved again with the same bytes, or left alone, is written. The other file
// of the batch is written either way, and no temporary file is left. Each
// edit is tried on a file replaced through a rename and on one written in
// place (it has a second name). The files are new, so their times cannot
// tell a same-size edit: the kept bytes do.
TEST(ReplacementBatch, AFileChangedSinceItWasReadIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> edit;
        bool changed;
    };
    const Case cases[] = {
        {"untouched", [](const fs::path&) {}, false},
        {"saved again unchanged",
         [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "old a\n"; }, false},
        {"appended to", [](const fs::path& file) { std::ofstream(file, std::ios::app) << "x\n"; },
         true},
        {"rewritten at the same size",
         [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "OLD A\n"; }, true},
        {"replaced by a new file",
         [](const fs::path& file) {
             const fs::path other = file.parent_path() / "other";
             std::ofstream(other) << "old a\n";
             fs::rename(other, file);
         },
         true},
        {"deleted", [](const fs::path& file) { fs::remove(file); }, true},
    };
    for (const bool linked : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + (linked ? ", with a second name" : ""));
            testing::ScratchDirectory scratch;
            const fs::path a = scratch.write("a.md", "old a\n");
            const fs::path b = scratch.write("b.md", "old b\n");
            if (linked) {
                fs::create_hard_link(a, scratch.root() / "a2.md");
            }
            ReplacementBatch batch;
            for (const fs::path& file : {a, b}) {
                FileStamp stamp;
                auto bytes = read_file_bytes(file, &stamp);
                ASSERT_TRUE(bytes.has_value());
                EXPECT_FALSE(stamp.times_trusted) << "a file changed just now";
                stamp.bytes = *bytes;
                ASSERT_EQ(batch.stage(file, "new\n", std::move(stamp)), std::nullopt);
            }
            std::optional<std::string> edited;
            test.edit(a);
            if (fs::exists(a)) {
                edited = read_back(a);
            }

            const BatchCommit commit = batch.commit();
            EXPECT_EQ(commit.failure.has_value(), false);
            EXPECT_EQ(commit.changed,
                      test.changed ? std::vector<fs::path>{a} : std::vector<fs::path>{});
            if (test.changed) {
                EXPECT_EQ(fs::exists(a) ? std::optional(read_back(a)) : std::nullopt, edited);
            } else {
                EXPECT_EQ(read_back(a), "new\n");
            }
            EXPECT_EQ(read_back(b), "new\n");
            EXPECT_EQ(temporaries_in(scratch.root()), std::vector<fs::path>{});
        }
    }
}

} // namespace
} // namespace platform_replacement_batch_test
} // namespace tovrin
