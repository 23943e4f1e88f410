// The validator finds a plug-in's helper programs among its own running children: the scan must
// give each child's arguments byte for byte, read the parent from a stat line whose program name
// holds spaces and parentheses, and leave out grandchildren and children that have ended.
#include "host/ChildProcesses.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
bool listed(int pid)
{
    for (const auto& c : runningChildren())
        if (c.pid == pid)
            return true;
    return false;
}

// Waits a little for what a just-started or just-ended process shows in /proc.
template <typename Condition>
bool within(Condition condition, int ms = 3000)
{
    for (int waited = 0; waited < ms; waited += 10)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}
} // namespace

TEST(ChildProcesses, RunningChildrenWithTheirArgumentsOnlyWhileTheyRun)
{
    // A shell under a name with spaces and parentheses, which appear in its stat line; it keeps
    // a grandchild (the sleep), which is not this process's child.
    talvek::test::TempDir dir;
    const auto link = dir.path("sh) (x y");
    ASSERT_EQ(symlink("/bin/sh", link.toRawUTF8()), 0);
    const std::vector<std::string> args { link.toStdString(), "-c", "sleep 30; :", "juce_gtkWebkitMain two  words" };
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, args[0].c_str(), nullptr, &attr, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attr);

    ASSERT_TRUE(within([&] { return runningChildNaming("sleep 30").pid == pid; }));
    const auto child = runningChildNaming("juce_gtkWebkitMain");
    EXPECT_EQ(child.pid, pid);
    EXPECT_EQ(child.arguments, args);
    for (const auto& c : runningChildren())
        EXPECT_NE(c.arguments.front(), "sleep") << "a grandchild is listed as a child";
    EXPECT_EQ(runningChildNaming("juce_gtkWebkitMain", pid).pid, 0) << "the shell's children hold no such word";

    // Ended but not yet collected: a zombie has no command line, so it no longer runs.
    kill(-pid, SIGKILL);
    EXPECT_TRUE(within([&] { return !listed(pid); }));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(listed(pid));
    EXPECT_EQ(runningChildNaming("juce_gtkWebkitMain").pid, 0);
}
