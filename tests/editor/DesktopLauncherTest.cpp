// The desktop launcher with real child processes: a stand-in xdg-open first on PATH notes each
// argument it gets, one file per argument and a folder per call.
#include "editor/DesktopLauncher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using talvek::test::TempDir;

// The "\n" argument matters: JUCE ends lines with "\r\n" by default, and a carriage return after
// "#!/bin/sh" would make the kernel look for an interpreter of that odd name. A failed ASSERT
// returns from this helper only, so the calling test goes on.
void writeScript(const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE(file.replaceWithText(text, false, false, "\n"));
    ASSERT_TRUE(file.setExecutePermission(true));
}

// This process's children that /proc lists, running or not yet collected ("pid state" each).
juce::StringArray childrenInProc()
{
    juce::StringArray found;
    const auto self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        // A process may end between the listing and this read, and many entries of /proc are no
        // process at all. In both cases the stream gives no line and the entry is skipped.
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (! std::getline(in, stat))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets, so read after the last ")".
        std::istringstream rest(stat.substr(stat.rfind(')') + 1));
        // With "412 (a (b) c) Z 400 1" the text left is " Z 400 1", so state is "Z" (finished, not
        // yet collected) and parent is "400".
        std::string state, parent;
        if (rest >> state >> parent && parent == self)
            found.add(entry.path().filename().string() + " " + state);
    }
    return found;
}

// No child at all, finished or running: /proc lists none and waitpid has nothing to wait for.
void expectNoChildren()
{
    // The /proc listing has to come first, because waitpid would collect a finished child and so
    // take it out of the list. With WNOHANG, waitpid gives 0 while a child still runs, a pid when
    // it has just collected one, and -1 with ECHILD only when there is none.
    EXPECT_TRUE(childrenInProc().isEmpty()) << childrenInProc().joinIntoString(", ");
    int status = 0;
    errno = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The fixture has the same name as the class under test, so the tests write
// talvek::DesktopLauncher in full.
class DesktopLauncher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before any setenv, which may overwrite the text getenv points to. An empty
        // optional means PATH was not set, which TearDown restores with unsetenv and not as an
        // empty value.
        if (const char* path = std::getenv("PATH"))
            savedPath = path;
        bin.createDirectory();
        calls.createDirectory();
        // $$ is the script's own pid, which gives each call its folder; if that folder is already
        // there mkdir fails and the script stops, so two calls never mix. printf '%s' writes the
        // argument without a newline and without reading escapes in it, and the files are named 1,
        // 2, 3 in argument order.
        writeScript(bin.getChildFile("xdg-open"),
                    "#!/bin/sh\n"
                    "call='" + calls.getFullPathName() + "'/$$\n"
                    "mkdir \"$call\" || exit 1\n"
                    "n=0\n"
                    "for a in \"$@\"; do n=$((n + 1)); printf '%s' \"$a\" > \"$call/$n\"; done\n");
        // Would leave a file behind if anything ever ran it.
        writeScript(mark, "#!/bin/sh\n: > '" + marked.getFullPathName() + "'\n");
        usePath(bin.getFullPathName() + (savedPath ? ":" + *savedPath : juce::String()));
        // The later checks ask about any child of this process, so they mean something only if the
        // test starts with none.
        expectNoChildren();
    }

    void TearDown() override
    {
        if (savedPath)
            setenv("PATH", savedPath->toRawUTF8(), 1);
        else
            unsetenv("PATH");
    }

    static void usePath(const juce::String& path) { setenv("PATH", path.toRawUTF8(), 1); }

    static void reapAll(talvek::DesktopLauncher& launcher)
    {
        // reap runs before every look at the count, and the loop gives up after 10 s, so a child
        // that hangs fails the test instead of blocking it.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        for (launcher.reap(); launcher.runningChildren() > 0 && juce::Time::getMillisecondCounter() < deadline;
             launcher.reap())
            juce::Thread::sleep(5);
        ASSERT_EQ(launcher.runningChildren(), 0);
    }

    // The arguments of every call of the stand-in, each call's in order.
    std::vector<juce::StringArray> recordedCalls() const
    {
        // Call this once the children have been collected, as a script still running leaves a
        // folder half filled. The folders come in whatever order the file system gives, so a test
        // with several calls must sort.
        std::vector<juce::StringArray> out;
        for (const auto& call : calls.findChildFiles(juce::File::findDirectories, false))
        {
            juce::StringArray args;
            for (int n = 1; call.getChildFile(juce::String(n)).existsAsFile(); ++n)
            {
                juce::MemoryBlock bytes;
                call.getChildFile(juce::String(n)).loadFileAsData(bytes);
                args.add(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()),
                                                static_cast<int>(bytes.getSize())));
            }
            // The loop above stops at the first missing number; this count shows a gap or a stray
            // file that it would pass over.
            EXPECT_EQ(call.getNumberOfChildFiles(juce::File::findFiles), args.size()) << call.getFullPathName();
            out.push_back(args);
        }
        return out;
    }

    // tmp stays first: members are initialised in the order they are declared, and the paths below
    // are made from it.
    TempDir tmp { "talvek-launcher" };
    juce::File bin = tmp.file("bin"), calls = tmp.file("calls");
    juce::File mark = tmp.file("mark"), marked = tmp.file("marked");
    std::optional<juce::String> savedPath;
};

TEST_F(DesktopLauncher, CommandTextInTheAddressArrivesAsOneArgumentAndNeverRuns)
{
    const auto url = "https://127.0.0.1/$(" + mark.getFullPathName() + ")";
    // If the address were refused, nothing would be started and the checks below would say nothing
    // about quoting.
    ASSERT_TRUE(talvek::isLaunchableUrl(url)) << "the temporary folder's path must be URI text: " << url;

    // The fixture shows the fault: through a shell, the same text runs the mark.
    juce::ChildProcess shell;
    ASSERT_TRUE(shell.start(juce::StringArray { "/bin/sh", "-c", "echo \"" + url + "\"" }, 0));
    ASSERT_TRUE(shell.waitForProcessToFinish(10000));
    ASSERT_TRUE(marked.existsAsFile());
    // Removed again, so that the mark's file at the end of the test could come only from the
    // launcher.
    ASSERT_TRUE(marked.deleteFile());
    expectNoChildren();

    {
        talvek::DesktopLauncher launcher;
        launcher.open(url);
        EXPECT_EQ(launcher.runningChildren(), 1);
        reapAll(launcher);
        expectNoChildren();
    }
    const auto made = recordedCalls();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0].size(), 1);
    const auto bytes = made[0][0].toStdString();
    EXPECT_EQ(bytes, url.toStdString());
    EXPECT_FALSE(marked.existsAsFile());
}

TEST_F(DesktopLauncher, ClosingCollectsChildrenStillRunning)
{
    const juce::String urls[] = { "https://127.0.0.1/a", "mailto:feedback@talvek.invalid?subject=b",
                                  "https://127.0.0.1/c?d=e#f" };
    {
        talvek::DesktopLauncher launcher;
        for (const auto& url : urls)
            launcher.open(url);
        // No reap is called here. Leaving the scope must by itself wait for the three children,
        // and the arguments found afterwards show that each had finished its notes.
        EXPECT_EQ(launcher.runningChildren(), 3);
    }
    expectNoChildren();
    juce::StringArray got;
    for (const auto& call : recordedCalls())
        got.addArray(call);
    juce::StringArray expected(urls, 3);
    got.sort(false);
    expected.sort(false);
    EXPECT_EQ(got.joinIntoString("\n"), expected.joinIntoString("\n"));
}

TEST_F(DesktopLauncher, RefusedAddressesStartNothing)
{
    talvek::DesktopLauncher launcher;
    // A script scheme, a space, a local file, an empty text, plain http, and quotes around a
    // command: one reason for refusal each, where the opened addresses elsewhere are https or
    // mailto.
    for (const auto* url : { "javascript:alert(1)", "https://127.0.0.1/a b", "file:///etc/passwd", "",
                             "http://127.0.0.1/", "https://127.0.0.1/\"$(x)\"" })
    {
        launcher.open(url);
        EXPECT_EQ(launcher.runningChildren(), 0) << url;
    }
    expectNoChildren();
    // A count of 0 alone would not tell a child never started from one already collected; the
    // empty notes do.
    EXPECT_TRUE(recordedCalls().empty());
}

TEST_F(DesktopLauncher, WithoutXdgOpenOnPathNothingHappens)
{
    // An empty folder, then one whose xdg-open is a folder and one whose xdg-open is not executable.
    const auto empty = tmp.file("empty"), folder = tmp.file("folder"), plain = tmp.file("plain");
    ASSERT_TRUE(empty.createDirectory());
    ASSERT_TRUE(folder.getChildFile("xdg-open").createDirectory());
    ASSERT_TRUE(plain.createDirectory());
    ASSERT_TRUE(plain.getChildFile("xdg-open").replaceWithText("#!/bin/sh\nexit 0\n"));
    ASSERT_TRUE(plain.getChildFile("xdg-open").setExecutePermission(false));
    for (const auto& path : { empty, folder, plain })
    {
        usePath(path.getFullPathName());
        talvek::DesktopLauncher launcher;
        launcher.open("https://127.0.0.1/x");
        EXPECT_EQ(launcher.runningChildren(), 0) << path.getFullPathName();
        // With nothing started, reap must still return at once and leave the count alone.
        launcher.reap();
    }
    expectNoChildren();
    EXPECT_TRUE(recordedCalls().empty());
}
} // namespace
