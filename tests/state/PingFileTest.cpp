// The service state file's writer: it keeps every key it does not set, and two writers at once,
// threads or processes, never lose each other's keys.
#include "state/JsonText.h"
#include "state/PingFile.h"
#include "state/VarRead.h"
#include "support/TempDir.h"
#include "support/VarKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using talvek::test::keysOf;
using talvek::PingFile;

// Long enough that a second writer that did not wait for the lock would have finished its
// whole read and write meanwhile.
constexpr auto heldFor = std::chrono::milliseconds(150);

void writeText(const juce::File& f, const char* text)
{
    ASSERT_TRUE(f.replaceWithText(text, false, false, nullptr));
}

juce::var fileState(const PingFile& ping)
{
    return talvek::parseJson(ping.file().loadFileAsString());
}

TEST(PingFile, SetsItsKeysAndKeepsTheOthers)
{
    struct Case
    {
        const char* name;
        const char* before; // nullptr: no file
        juce::StringArray keysAfter;
    };
    const Case cases[] = {
        { "no file", nullptr, { "off" } },
        { "an object", R"({"updTry": 5, "off": false, "latest": {"version": "0.3"}, "first": true})",
          { "updTry", "off", "latest", "first" } },
        { "an array", "[1, 2]", { "off" } },
        { "not JSON", "{\"updTry\": 5", { "off" } },
        { "empty", "", { "off" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        talvek::test::TempDir dir("talvek-ping");
        const PingFile ping(dir.dir);
        if (c.before != nullptr)
            writeText(ping.file(), c.before);

        ASSERT_TRUE(ping.set({ { "off", true } }));

        const juce::var after = fileState(ping);
        EXPECT_EQ(keysOf(after), c.keysAfter);
        EXPECT_TRUE(talvek::pingFlag(after, "off"));
        if (c.keysAfter.size() > 1)
        {
            EXPECT_EQ(int(after["updTry"]), 5);
            EXPECT_EQ(after["latest"]["version"].toString(), "0.3");
            EXPECT_TRUE(talvek::pingFlag(after, "first"));
        }
        // The whole file in the multi-line form with CR LF line ends, and nothing left beside it
        // but the lock file.
        EXPECT_EQ(ping.file().loadFileAsString(), talvek::toJsonText(after));
        EXPECT_TRUE(ping.file().loadFileAsString().contains("\r\n"));
        EXPECT_EQ(dir.dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
    }
}

TEST(PingFile, ReadsAMissingOrBrokenFileAsAnEmptyObject)
{
    talvek::test::TempDir dir("talvek-ping");
    const PingFile ping(dir.dir);
    EXPECT_TRUE(talvek::isJsonObject(ping.read()));
    EXPECT_EQ(keysOf(ping.read()).size(), 0);
    writeText(ping.file(), "[true]");
    EXPECT_TRUE(talvek::isJsonObject(ping.read()));
    EXPECT_EQ(keysOf(ping.read()).size(), 0);
}

TEST(PingFile, FlagIsOnlyAJsonTrue)
{
    const juce::var state = talvek::parseJson(R"({"a": true, "b": 1, "c": "true", "d": false})");
    EXPECT_TRUE(talvek::pingFlag(state, "a"));
    for (const char* key : { "b", "c", "d", "missing" })
        EXPECT_FALSE(talvek::pingFlag(state, key)) << key;
}

TEST(PingFile, AFolderThatCannotBeMadeGivesNoFileAndNoFailure)
{
    talvek::test::TempDir dir("talvek-ping");
    // A regular file where the data folder's parent should be.
    const juce::File blocker = dir.file("blocker");
    writeText(blocker, "x");
    const PingFile ping(blocker.getChildFile("TALVEK"));

    EXPECT_FALSE(ping.set({ { "off", true } }));
    EXPECT_FALSE(ping.file().exists());
    EXPECT_EQ(keysOf(ping.read()).size(), 0);
    EXPECT_EQ(blocker.loadFileAsString(), "x");
}

// The first writer, inside the lock between its read and its write, lets the second one start;
// the second must wait and then start from the first one's result.
TEST(PingFile, AThreadInsideTheLockKeepsTheOtherWritersKeys)
{
    talvek::test::TempDir dir("talvek-ping");
    const PingFile ping(dir.dir);
    writeText(ping.file(), R"({"off": true})");

    std::thread second;
    std::atomic<bool> secondWrote { false };
    ASSERT_TRUE(ping.update([&](juce::DynamicObject& state) {
        second = std::thread([&] { secondWrote = ping.set({ { "week", 42 }, { "lastTry", 0 } }); });
        std::this_thread::sleep_for(heldFor);
        state.setProperty("updTry", 7);
    }));
    second.join();

    EXPECT_TRUE(secondWrote);
    const juce::var after = fileState(ping);
    EXPECT_EQ(keysOf(after), juce::StringArray({ "off", "updTry", "week", "lastTry" }));
    EXPECT_TRUE(talvek::pingFlag(after, "off"));
    EXPECT_EQ(int(after["updTry"]), 7);
    EXPECT_EQ(int(after["week"]), 42);
}

// The same with the first writer in another process (another instance of the instrument).
TEST(PingFile, AnotherProcessInsideTheLockKeepsTheOtherWritersKeys)
{
    talvek::test::TempDir dir("talvek-ping");
    const PingFile ping(dir.dir);
    writeText(ping.file(), R"({"off": true})");

    int inside[2];
    ASSERT_EQ(::pipe(inside), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(inside[0]);
        const bool wrote = ping.update([&](juce::DynamicObject& state) {
            const char byte = 1;
            (void) !::write(inside[1], &byte, 1);
            std::this_thread::sleep_for(heldFor);
            state.setProperty("latest", talvek::parseJson(R"({"version": "9.9.9"})"));
        });
        ::_exit(wrote ? 0 : 1);
    }
    ::close(inside[1]);
    char byte = 0;
    ASSERT_EQ(::read(inside[0], &byte, 1), 1) << "the other process did not get the lock";
    ::close(inside[0]);

    EXPECT_TRUE(ping.set({ { "first", true } }));

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const juce::var after = fileState(ping);
    EXPECT_EQ(keysOf(after), juce::StringArray({ "off", "latest", "first" }));
    EXPECT_TRUE(talvek::pingFlag(after, "off"));
    EXPECT_TRUE(talvek::pingFlag(after, "first"));
    EXPECT_EQ(after["latest"]["version"].toString(), "9.9.9");
}

TEST(PingFile, AWriterThatCannotGetTheLockInTimeGivesUp)
{
    talvek::test::TempDir dir("talvek-ping");
    const PingFile ping(dir.dir);
    writeText(ping.file(), R"({"off": false})");

    juce::WaitableEvent holding, release;
    std::thread holder([&] {
        ping.update([&](juce::DynamicObject& state) {
            holding.signal();
            release.wait(10000);
            state.setProperty("updTry", 1);
        });
    });
    ASSERT_TRUE(holding.wait(10000));

    constexpr int waitMs = 60;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ping.set({ { "off", true } }, waitMs));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(waitMs));
    EXPECT_LT(waited, std::chrono::milliseconds(waitMs + 1000));
    release.signal();
    holder.join();

    // Nothing of the writer that gave up; the holder's write went through.
    const juce::var after = fileState(ping);
    EXPECT_FALSE(talvek::pingFlag(after, "off"));
    EXPECT_EQ(int(after["updTry"]), 1);
}
} // namespace
