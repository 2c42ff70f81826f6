/*
 * Checks which excludes file locate_global_excludes picks from HOME, XDG_CONFIG_HOME and the Git
 * configuration files found through them. The fixture points both variables into a scratch
 * directory, and the tests write files there or put further guards over the variables. Each call
 * looks at the environment and the files afresh, so one test can go through several setups in
 * sequence.
 */
#include "support/environment_guard.h"
#include "support/scratch_directory.h"
#include "workspace/global_excludes.h"

#include <gtest/gtest.h>

namespace tovrin {
namespace workspace_global_excludes_test {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;

class GlobalExcludesTest : public ::testing::Test {
protected:
    GlobalExcludesTest()
        : home_("HOME", home().string()), xdg_("XDG_CONFIG_HOME", xdg().string()) {}

    fs::path home() const { return scratch_.root() / "home"; }
    fs::path xdg() const { return scratch_.root() / "xdg"; }

    // Must stay declared above the two guards: members are initialised in declaration order, and
    // home() and xdg() read scratch_.root() while the guards are being built.
    testing::ScratchDirectory scratch_;

private:
    EnvironmentGuard home_;
    EnvironmentGuard xdg_;
};

TEST_F(GlobalExcludesTest, DefaultsToTheIgnoreFileOfGitsConfigurationDirectory) {
    // The test writes no ignore file, so the default path is returned whether or not it exists.
    EXPECT_EQ(locate_global_excludes().path, xdg() / "git" / "ignore");
    // An empty XDG_CONFIG_HOME counts as unset, which moves the default below ~/.config. The guard
    // has a name so that it lasts to the end of the test and not just this statement.
    EnvironmentGuard no_xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(locate_global_excludes().path, home() / ".config" / "git" / "ignore");
    EnvironmentGuard no_home("HOME", std::nullopt);
    EXPECT_EQ(locate_global_excludes().path, std::nullopt);
}

TEST_F(GlobalExcludesTest, CoreExcludesFileOfTheUsersConfiguration) {
    scratch_.write("xdg/git/config", "[core]\n\texcludesFile = ~/from-xdg\n");
    EXPECT_EQ(locate_global_excludes().path, home().string() + "/from-xdg");

    // ~/.gitconfig is read last and wins.
    scratch_.write("home/.gitconfig", "[core]\n\texcludesfile = /etc/from-home\n");
    EXPECT_EQ(locate_global_excludes().path, fs::path("/etc/from-home"));
    scratch_.write("home/.gitconfig", "[core]\n\texcludesfile = relative\n");
    // A relative value comes back as written, joined neither to the home directory nor to that of
    // the configuration file.
    EXPECT_EQ(locate_global_excludes().path, fs::path("relative"));
    scratch_.write("home/.gitconfig", "[core]\n\texcludesfile = ~\n");
    EXPECT_EQ(locate_global_excludes().path, home());

    // Without XDG_CONFIG_HOME, Git's configuration directory is ~/.config/git.
    EnvironmentGuard no_xdg("XDG_CONFIG_HOME", std::nullopt);
    // This file still sets the value to "~" and would win over the one written next.
    fs::remove(home() / ".gitconfig");
    scratch_.write("home/.config/git/config", "[core]\n\texcludesfile = ~/from-config\n");
    EXPECT_EQ(locate_global_excludes().path, home().string() + "/from-config");
}

TEST_F(GlobalExcludesTest, EmptyValueTurnsTheExcludesOff) {
    // With the default file in place, an empty path below shows that the empty value replaces the
    // default and does not fall back to it.
    scratch_.write("xdg/git/ignore", "*.log\n");
    scratch_.write("home/.gitconfig", "[core]\n\texcludesfile = \"\"\n");
    const GlobalExcludesLocation location = locate_global_excludes();
    EXPECT_EQ(location.path, std::nullopt);
    EXPECT_TRUE(location.problems.empty());
}

TEST_F(GlobalExcludesTest, ProblemsWithTheConfiguration) {
    scratch_.write("xdg/git/config", "[core]\n\texcludesfile = ~/kept\n");
    scratch_.write("home/.gitconfig", "[core]\n\texcludesfile\n");
    GlobalExcludesLocation location = locate_global_excludes();
    // The bare key in ~/.gitconfig adds a problem but does not discard the value already read from
    // xdg/git/config.
    EXPECT_EQ(location.path, home().string() + "/kept");
    EXPECT_EQ(location.problems,
              std::vector<std::string>{"missing value for core.excludesFile on line 2 in file " +
                                       (home() / ".gitconfig").string()});

    // A "~/" needs a home directory.
    fs::remove(home() / ".gitconfig");
    // XDG_CONFIG_HOME is still set, so xdg/git/config is found and yields ~/kept. As that cannot
    // be expanded, the result is no path at all, not the default xdg/git/ignore.
    EnvironmentGuard no_home("HOME", std::nullopt);
    location = locate_global_excludes();
    EXPECT_EQ(location.path, std::nullopt);
    EXPECT_EQ(
        location.problems,
        std::vector<std::string>{"cannot expand ~ in core.excludesFile ~/kept: HOME is not set"});
}

} // namespace
} // namespace workspace_global_excludes_test
} // namespace tovrin
