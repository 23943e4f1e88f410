// The window without a display and in a program that cannot start a web view: no view, no
// child process, and the window says the interface could not start. And what the view may load.
#include "editor/PageView.h"
#include "editor/TalvekEditor.h"
#include "editor/ViewStart.h"
#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <dirent.h>
#include <sys/wait.h>

namespace
{
// Children of this process, from /proc (every thread's list).
int childProcesses()
{
    int n = 0;
    const auto tasks = juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false);
    for (const auto& t : tasks)
        n += juce::StringArray::fromTokens(t.getChildFile("children").loadFileAsString(), " ", "").size();
    return n;
}

bool noChildToReap()
{
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}
} // namespace

TEST(EditorView, ATestProgramCannotStartAView)
{
    // Not a JUCE application, and this code is the program itself, not a bundle a host loaded.
    EXPECT_FALSE(talvek::webViewCanStart());
}

TEST(EditorView, NoDisplayMakesNoViewAndStartsNoProcess)
{
    ASSERT_EQ(childProcesses(), 0);
    TalvekProcessor proc;
    proc.stopTimer();
    {
        auto editor = std::unique_ptr<juce::AudioProcessorEditor>(proc.createEditor());
        auto* own = dynamic_cast<TalvekEditor*>(editor.get());
        ASSERT_NE(own, nullptr);
        editor->setVisible(true);
        own->timerCallback();
        own->onActionEvent(juce::JSON::parse(R"({"op":"feedback"})"));
        EXPECT_FALSE(own->hasWebView());
        EXPECT_FALSE(own->viewCouldNotStart()); // never shown on a display: nothing was tried
        EXPECT_EQ(editor->getWidth(), 1120);
        EXPECT_EQ(editor->getHeight(), 700);
        EXPECT_EQ(childProcesses(), 0);
    }
    EXPECT_EQ(childProcesses(), 0);
    EXPECT_TRUE(noChildToReap());
}

TEST(EditorView, ThePageOnlyLoadsItsRootAndTheBlankPage)
{
    const juce::String root = juce::WebBrowserComponent::getResourceProviderRoot();
    EXPECT_EQ(root, "juce://juce.backend/");
    struct Row
    {
        juce::String url;
        bool allowed;
    };
    const Row rows[] = {
        { root, true },
        { "about:blank", true },
        { root + "index.html", false },
        { root + "?x=1", false },
        { "https://example.com/", false },
        { "file:///etc/passwd", false },
        { "about:blank#x", false },
        { "", false },
        { "JUCE://juce.backend/", false },
    };
    for (const auto& r : rows)
        EXPECT_EQ(talvek::pageMayLoad(r.url, root), r.allowed) << r.url;
}
