#pragma once
// Running a piece of a test as another account (uid, groups) and bounding work that could hang.
//
// Accounts need not exist: a child process takes the numbers with setgroups/setresgid/setresuid.
// Only root can do that; tests skip with `canSwitchAccounts()` false.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kz::test {

struct Account {
    uid_t uid;
    gid_t gid;                 // primary group
    std::vector<gid_t> groups; // supplementary groups
};

inline bool canSwitchAccounts()
{
    return ::geteuid() == 0;
}

// Runs `work` in a child process as `who`, with umask `mask`; its return value is the child's
// exit code (0 for success). 126: the account could not be taken; 125: the child did not end
// within `limit`.
inline int runAs(const Account& who, const std::function<int()>& work, mode_t mask = 022,
                 std::chrono::seconds limit = std::chrono::seconds(20))
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return 126;
    if (child == 0) {
        if (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setresgid(who.gid, who.gid, who.gid) != 0
            || ::setresuid(who.uid, who.uid, who.uid) != 0)
            std::_Exit(126);
        ::umask(mask);
        std::fflush(nullptr);
        std::_Exit(work());
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return 125;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 124;
}

// Runs `work` on a thread and waits at most `limit` for it. When it does not end in time (it hangs
// on a pipe, say), the whole test program stops with a message instead of hanging the suite.
inline void finishesWithin(std::chrono::milliseconds limit, const std::function<void()>& work, const char* what)
{
    auto task = std::make_shared<std::packaged_task<void()>>(work);
    std::future<void> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "HANG: %s did not end within %lld ms\n", what, static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(99);
    }
    done.get(); // rethrows what the work threw
}

} // namespace kz::test
