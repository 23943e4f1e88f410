// The same-user channel between two launches, with real sockets in temporary folders: which
// folders carry it, what a message may hold, a stale socket replaced, and another user's client
// turned away (CI runs as root, so a child can become nobody to try).
#include "editor/InstanceChannel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace instance = talvek::instance;
using talvek::test::TempDir;
using Paths = std::vector<std::string>;

// What the listening thread handed on, in order.
struct Inbox
{
    // The callback keeps a pointer to this Inbox and runs on the listening thread, so the Inbox
    // must outlive the Listener. The tests declare it first, which destroys it last.
    instance::Listener::Received receiver()
    {
        return [this](Paths paths) {
            std::lock_guard lock(mutex);
            messages.push_back(std::move(paths));
            arrived.notify_all();
        };
    }
    // The messages once n have come (or a second has passed).
    std::vector<Paths> waitFor(size_t n)
    {
        // The condition is tested before any waiting, so messages that are already in return at
        // once. After a timeout the list is simply shorter than n, which is why callers check its
        // size before indexing.
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(1), [&] { return messages.size() >= n; });
        return messages;
    }
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Paths> messages;
};

// Puts the socket straight into the temporary folder without going through socketPath, so the
// listener tests don't depend on the folder rules.
std::string socketIn(const TempDir& dir)
{
    return dir.dir.getChildFile("instance").getFullPathName().toStdString();
}

TEST(InstanceChannel, OnlyARealFolderOfOursWithMode0700CarriesTheSocket)
{
    TempDir runtime("talvek-runtime");
    const auto base = runtime.dir.getFullPathName().toStdString();
    const auto folder = base + "/talvek";

    EXPECT_FALSE(instance::socketPath(nullptr)) << "no XDG_RUNTIME_DIR, no channel";
    EXPECT_FALSE(instance::socketPath(""));
    EXPECT_FALSE(instance::socketPath("relative/run"));
    // Two levels are missing here. socketPath may create the last folder, talvek, but not the base
    // above it.
    EXPECT_FALSE(instance::socketPath((base + "/missing/deeper").c_str())) << "only our own folder is made";

    const auto made = instance::socketPath(base.c_str());
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, folder + "/instance");
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder would not pass for a folder. The mask
    // 07777 also takes in the setuid, setgid and sticky bits, so the mode must be 0700 exactly.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(instance::socketPath(base.c_str())) << "the folder made before is used again";

    struct Row
    {
        const char* what;
        std::function<void()> spoil;
    };
    const auto target = base + "/elsewhere";
    const Row rows[] = {
        { "a file", [&] { ASSERT_TRUE(juce::File(folder).replaceWithText("x")); } },
        { "a link to a good folder",
          [&] {
              // The target is a folder of ours with mode 0700, so the link itself is the only
              // reason left to refuse it.
              ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
              ASSERT_EQ(::symlink(target.c_str(), folder.c_str()), 0);
          } },
        { "mode 0755", [&] { ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0); ASSERT_EQ(::chmod(folder.c_str(), 0755), 0); } },
        { "mode 0701", [&] { ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0); ASSERT_EQ(::chmod(folder.c_str(), 0701), 0); } },
        { "another owner",
          [&] {
              ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
              // The skip leaves only this lambda, and the loop then sees IsSkipped. That stays
              // true for the rest of the test, so this row has to stay last: later rows would be
              // set up but not checked.
              if (::geteuid() != 0)
                  GTEST_SKIP() << "only root can give a folder away";
              ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
          } },
    };
    for (const auto& r : rows)
    {
        // Each row needs the path free, or its mkdir or symlink would fail. Links are not
        // followed, so the deletion can't reach through to the target; unlink then takes a file or
        // link that is still there.
        juce::File(folder).deleteRecursively(false);
        ::unlink(folder.c_str());
        juce::File(target).deleteRecursively();
        r.spoil();
        if (testing::Test::IsSkipped())
            continue;
        EXPECT_FALSE(instance::socketPath(base.c_str())) << r.what;
    }

    // The name is short enough for mkdir, and the folder has the right mode, so length alone is at
    // fault: the 100 letters plus "/talvek/instance" already pass the 108 bytes Linux gives
    // sun_path.
    const std::string longBase = base + "/" + std::string(100, 'd');
    ASSERT_EQ(::mkdir(longBase.c_str(), 0700), 0);
    EXPECT_FALSE(instance::socketPath(longBase.c_str())) << "a path longer than a socket address holds";
}

TEST(InstanceChannel, AMessageIsAtMost64AbsolutePathsAnd64KiBEachEndedByANul)
{
    const std::string p(100, 'p');
    const auto repeated = [](const std::string& path, size_t n) {
        std::string m;
        for (size_t i = 0; i < n; ++i)
            m.append(path).push_back('\0');
        return m;
    };
    // 64 paths filling 64 KiB exactly: 1023 characters and a NUL each.
    const std::string full = repeated("/" + std::string(1022, 'f'), 64);
    // Fails if the limit changes, since the two 64 KiB rows would then no longer sit on its edge.
    ASSERT_EQ(full.size(), instance::maxMessageBytes);
    struct Row
    {
        const char* what;
        std::string message;
        // nullopt means the whole message is refused; an empty list is a valid message without
        // paths.
        std::optional<Paths> paths;
    };
    // Messages with a NUL inside give their length, as a string built from a bare literal would
    // end at the first one: "/a b/c.talvek" is 13 characters, 14 with its NUL. In the row a byte
    // over, the extra slash leaves 64 absolute paths, so only the size, 65537, can refuse it.
    const Row rows[] = {
        { "empty: the window only comes to the front", "", Paths {} },
        { "one", std::string("/a b/c.talvek\0", 14), Paths { "/a b/c.talvek" } },
        { "in order", std::string("/z\0/a\0/z\0", 9), Paths { "/z", "/a", "/z" } },
        { "64 paths", repeated("/x", 64), Paths(64, "/x") },
        { "65 paths", repeated("/x", 65), std::nullopt },
        { "64 KiB", full, Paths(64, "/" + std::string(1022, 'f')) },
        { "a byte over 64 KiB", "/" + full, std::nullopt },
        { "a relative path among good ones", std::string("/a\0b\0/c\0", 8), std::nullopt },
        { "an empty path", std::string("/a\0\0", 4), std::nullopt },
        { "the last path not ended", std::string("/a\0/b", 5), std::nullopt },
        { "no NUL at all", "/" + p, std::nullopt },
    };
    for (const auto& r : rows)
        EXPECT_EQ(instance::decodePaths(r.message), r.paths) << r.what;
}

TEST(InstanceChannel, ASecondLaunchHandsItsPathsOverAndBadMessagesAreDroppedWhole)
{
    TempDir dir("talvek-channel");
    Inbox inbox;
    auto listener = instance::Listener::start(socketIn(dir), inbox.receiver());
    ASSERT_NE(listener, nullptr);
    struct stat st {};
    ASSERT_EQ(::stat(listener->path().c_str(), &st), 0);
    // Only the owner may read or write the socket file, which on Linux also decides who may
    // connect.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(instance::handOver(socketIn(dir), { "/tmp/a.talvek", "/tmp/b c.json" }), instance::HandOver::delivered);
    EXPECT_EQ(instance::handOver(socketIn(dir), {}), instance::HandOver::delivered);
    EXPECT_EQ(instance::handOver(socketIn(dir), Paths(65, "/tmp/x")), instance::HandOver::dropped);
    // The good path is lost with the relative one; nothing of a bad message is handed on.
    EXPECT_EQ(instance::handOver(socketIn(dir), { "/tmp/a", "relative" }), instance::HandOver::dropped);
    // sendMessage takes raw bytes where handOver takes a list of paths, so a message of any shape
    // can be tried.
    EXPECT_EQ(instance::sendMessage(socketIn(dir), std::string(instance::maxMessageBytes + 4096, '/')),
              instance::HandOver::dropped);
    EXPECT_EQ(instance::handOver(socketIn(dir), { "/tmp/last" }), instance::HandOver::delivered)
        << "a dropped message leaves the channel open";
    // Of the six messages sent, three were delivered. A dropped one that got through would shift
    // the entries checked below.
    const auto got = inbox.waitFor(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Paths { "/tmp/a.talvek", "/tmp/b c.json" }));
    EXPECT_EQ(got[1], Paths {});
    EXPECT_EQ(got[2], Paths { "/tmp/last" });

    EXPECT_EQ(instance::Listener::start(socketIn(dir), inbox.receiver()), nullptr) << "one listens already";
    listener.reset();
    EXPECT_FALSE(juce::File(socketIn(dir)).exists()) << "the socket goes with its app";
    EXPECT_EQ(instance::handOver(socketIn(dir), { "/tmp/a" }), instance::HandOver::noInstance);
}

TEST(InstanceChannel, AStaleSocketIsReplacedAndAnythingElseAtItsPathKept)
{
    TempDir dir("talvek-channel");
    const auto path = socketIn(dir);
    {
        // An app that died: its socket file stays, and refuses connections.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        // bind creates the socket file and close does not remove it. With no one listening, a
        // connection is refused, just as after a crash.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    ASSERT_TRUE(juce::File(path).exists());
    EXPECT_EQ(instance::handOver(path, { "/tmp/a" }), instance::HandOver::noInstance);
    Inbox inbox;
    auto listener = instance::Listener::start(path, inbox.receiver());
    ASSERT_NE(listener, nullptr) << "the stale socket is replaced";
    EXPECT_EQ(instance::handOver(path, { "/tmp/a" }), instance::HandOver::delivered);
    // The listener takes its socket file along, so the next line writes an ordinary file at a free
    // path.
    listener.reset();

    ASSERT_TRUE(juce::File(path).replaceWithText("not a socket"));
    // A file that is not a socket is neither replaced nor changed, even though that leaves this
    // launch without a listener.
    EXPECT_EQ(instance::Listener::start(path, inbox.receiver()), nullptr);
    EXPECT_EQ(juce::File(path).loadFileAsString(), "not a socket");
}

TEST(InstanceChannel, AnotherUsersClientIsClosedUnreadAndUnanswered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    TempDir dir("talvek-channel");
    // The other user must be able to pass through the folder to reach the socket; otherwise the
    // child could not connect and the user check would go untested.
    ASSERT_EQ(::chmod(dir.dir.getFullPathName().toRawUTF8(), 0755), 0);
    Inbox inbox;
    auto listener = instance::Listener::start(socketIn(dir), inbox.receiver());
    ASSERT_NE(listener, nullptr);
    // Open to everyone on purpose: what turns the client away must be its user id alone.
    ASSERT_EQ(::chmod(listener->path().c_str(), 0777), 0);

    // Only the forking thread exists in the child, so the listening thread stays with the parent
    // and the child is purely a client.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group goes first: once the user id is no longer root, the process may not change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const auto r = instance::handOver(socketIn(dir), { "/tmp/from-nobody.talvek" });
        ::_exit(r == instance::HandOver::dropped ? 0 : r == instance::HandOver::delivered ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: delivered, 2: could not connect, 3: could not become nobody";

    EXPECT_EQ(instance::handOver(socketIn(dir), { "/tmp/mine.talvek" }), instance::HandOver::delivered);
    // One client at a time, in order: nobody's message, had it been taken, would be first.
    const auto got = inbox.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Paths { "/tmp/mine.talvek" });
}
} // namespace
