/*
 * Checks program_is_absent against search paths built from scratch directories. The first test
 * holds one PATH fixed and runs a table of names through it; the second keeps one name and changes
 * PATH and the directory contents between two calls. Nothing is executed: only the yes or no
 * answer is compared.
 */
#include "platform/program_lookup.h"
#include "support/environment_guard.h"
#include "support/scratch_directory.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace platform_program_lookup_test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramLookup, OnlyANameNoSearchPathEntryHoldsIsAbsent) {
    testing::ScratchDirectory scratch;
    const fs::path first = scratch.make_directory("first");
    const fs::path second = scratch.make_directory("second");
    fs::permissions(scratch.write("second/present-tool", "#!/bin/sh\n"), fs::perms::owner_all);
    scratch.write("second/not-executable", "data\n");
    fs::create_directory(second / "a-directory");
    // The files sit in the last of three entries, so a lookup that stopped at the empty first
    // directory or at the nonexistent second one would wrongly call present-tool absent.
    testing::EnvironmentGuard path("PATH", first.string() + ":" +
                                               (scratch.root() / "no-such-dir").string() + ":" +
                                               second.string());
    struct Case {
        std::string program;
        bool absent;
    };
    const Case cases[] = {
        {"tovrin-no-such-tool", true},
        {"present-tool", false},
        // Found but not runnable: the start reports why, not "not found".
        {"not-executable", false},
        {"a-directory", false},
        // A name with a slash is not searched for.
        {"./tovrin-no-such-tool", false},
        {(scratch.root() / "missing").string(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(program_is_absent(c.program), c.absent) << c.program;
    }
}

TEST(ProgramLookup, AnEmptyEntryIsTheCurrentDirectoryAndANewSearchPathIsSearchedAnew) {
    testing::ScratchDirectory scratch;
    const fs::path empty = scratch.make_directory("empty");
    testing::CurrentDirectoryGuard here(scratch.root());
    {
        testing::EnvironmentGuard path("PATH", empty.string());
        // Asking for the same name here and again below means an answer remembered from this call
        // would fail the second check.
        EXPECT_TRUE(program_is_absent("local-tool"));
    }
    scratch.write("local-tool", "#!/bin/sh\n");
    // The trailing colon adds an empty last entry, which stands for the scratch root, where
    // local-tool now lies.
    testing::EnvironmentGuard path("PATH", empty.string() + ":");
    EXPECT_FALSE(program_is_absent("local-tool"));
}

} // namespace
} // namespace platform_program_lookup_test
} // namespace tovrin
