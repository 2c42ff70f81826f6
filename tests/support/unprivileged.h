// Runs part of a test as an ordinary user. The tests run as root here, and
// root may write every file and take every file over, so whatever depends on
// permissions and ownership runs in a forked child that has dropped to the
// user "nobody" (as setpriv would). The child hands a text back to the test.
#pragma once

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovrin::testing {

// Only root can create files that belong to someone else and then act as an
// ordinary user.
inline bool can_run_unprivileged() {
    return ::geteuid() == 0;
}

inline constexpr const char* kNeedsRoot =
    "needs root to create files of another user and to switch to an unprivileged one";

struct UserIds {
    uid_t uid;
    gid_t gid;
};

// The ordinary user the child becomes.
inline UserIds unprivileged_user() {
    if (const passwd* entry = ::getpwnam("nobody")) {
        return {entry->pw_uid, entry->pw_gid};
    }
    return {65534, 65534};
}

// Runs body as the unprivileged user in a child process and returns what it
// returned; a child that could not switch users or did not finish fails the
// test. Use only where can_run_unprivileged() holds. The body must not use
// test assertions: they would be lost with the child.
inline std::string run_unprivileged(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (child == 0) {
        ::close(channel[0]);
        const UserIds user = unprivileged_user();
        std::string result;
        int status = 0;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user.gid, user.gid, user.gid) != 0 ||
            ::setresuid(user.uid, user.uid, user.uid) != 0) {
            result = "could not switch to the unprivileged user";
            status = 1;
        } else {
            try {
                result = body();
            } catch (const std::exception& error) {
                result = std::string("exception: ") + error.what();
                status = 1;
            }
        }
        std::string_view rest = result;
        while (!rest.empty()) {
            const ssize_t written = ::write(channel[1], rest.data(), rest.size());
            if (written <= 0) {
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::_exit(status);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "unprivileged child failed: " << result;
    return result;
}

} // namespace tovrin::testing
