// The standalone window's ops without a screen: which display "maximize" fills (a table over the
// display list), "drag-start" and "drag" on the window the editor sits in, "close" and "audio"
// through the desktop, and the set-up that takes JUCE's title bar and buttons away. What needs a
// real X server (the window's id, the display list, maximise and restore) is checked under
// Xvfb by the window check.
#include "FilesFixture.h"

#include "editor/DisplayChoice.h"
#include "editor/LaunchFiles.h"

namespace
{
using editortest::FilesRig;
using editortest::obj;
using R = juce::Rectangle<double>;

// Giving a tie to the later display also settles the case of no overlap: every area is then 0, so
// the last one wins. Only an empty list has no answer, and gives -1.
TEST(DisplayChoice, TheDisplayOverlappedMostTiesToTheLaterOneAndNoneGivesTheLast)
{
    // Two displays that meet at x = 1920. The window in the first row spans 1360 to 2480, which
    // puts 560 columns on each side of that line.
    const std::vector<R> sideBySide { { 0, 0, 1920, 1080 }, { 1920, 0, 1920, 1080 } };
    struct Row
    {
        const char* what;
        juce::Rectangle<int> window;
        std::vector<R> displays;
        int chosen;
    };
    // The rounding rows turn on a single column. In "1359.5 is 1360" the window covers x 1358 to
    // 1360: rounded to 1360, the first display has two columns against one and wins; cut to 1359
    // it would have one, tie, and lose to the later display.
    const Row rows[] = {
        { "half on each: the later one", { 1360, 100, 1120, 700 }, sideBySide, 1 },
        { "mostly on the first", { 1000, 100, 1120, 700 }, sideBySide, 0 },
        { "mostly on the second", { 1900, 100, 1120, 700 }, sideBySide, 1 },
        { "outside every display: the last", { 5000, 5000, 1120, 700 }, sideBySide, 1 },
        { "left of both: the last", { -3000, 0, 1120, 700 }, sideBySide, 1 },
        { "touching the first's edge only: an area of 0 ties", { -1120, 0, 1120, 700 }, sideBySide, 1 },
        { "one display", { 5000, 5000, 10, 10 }, { { 0, 0, 800, 600 } }, 0 },
        { "no displays", { 0, 0, 1120, 700 }, {}, -1 },
        { "stacked: the lower one", { 0, 700, 1120, 700 }, { { 0, 0, 1920, 1000 }, { 0, 1000, 1920, 1000 } }, 1 },
        { "a display above the first, overlapped more", { 0, -650, 1120, 700 }, { { 0, 0, 1920, 1080 }, { 0, -1080, 1920, 1080 } }, 1 },
        // Scaled displays land on halves, rounded to the even neighbour: 1359.5 and 1360.5 are
        // both 1360, 1361.5 is 1362, 0.5 is 0 (truncating or rounding halves up each gives
        // another row's answer).
        { "1359.5 is 1360", { 1358, 0, 2, 100 }, { { 0, 0, 1359.5, 800 }, { 1359, 0, 1, 100 } }, 0 },
        { "1360.5 is 1360", { 1359, 0, 2, 100 }, { { 0, 0, 1360.5, 800 }, { 1360, 0, 1, 100 } }, 1 },
        { "1361.5 is 1362", { 1359, 0, 3, 100 }, { { 0, 0, 1361.5, 800 }, { 1360, 0, 2, 100 } }, 0 },
        { "0.5 is 0", { 0, 0, 1, 100 }, { { 0, 0, 1, 100 }, { 0.5, 0, 100, 100 } }, 1 },
        { "an equal overlap: the later one", { 900, 0, 200, 100 }, { { 0, 0, 1000, 100 }, { 1000, 0, 1000, 100 } }, 1 },
    };
    for (const auto& r : rows)
        EXPECT_EQ(talvek::chooseDisplay(r.window, r.displays), r.chosen) << r.what;
}

// An editor made as the standalone's sitting in a document window that is on no screen.
struct WindowRig
{
    explicit WindowRig(bool standalone = true) : files(standalone)
    {
        // The window only refers to the editor and does not own it; `true` lets it follow the
        // editor's size.
        window.setContentNonOwned(&files.editor(), true);
        // The drag tests count their expected positions from this point.
        window.setTopLeftPosition(200, 100);
    }
    // Takes the editor out while both it and the window still exist.
    ~WindowRig() { window.clearContentComponent(); }

    // Hands the fields to the editor as a "window" page event. Values are `juce::var`, so a test
    // can pass whole numbers, fractions or text for the same field.
    void op(std::initializer_list<std::pair<const char*, juce::var>> fields)
    {
        files.editor().handlePageEvent("window", obj(fields));
    }

    // Declared before `window` so that it is destroyed after it: the editor must outlive the
    // window that points at it.
    FilesRig files;
    juce::DocumentWindow window { "TALVEK", juce::Colours::white,
                                  juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton };
};

TEST(StandaloneWindow, DragMovesTheWindowByThePointersTravelAndNotWhileMaximised)
{
    WindowRig w;
    // Records the pointer's start and the window's position at that moment. Each later drag adds
    // the whole travel since then, here 30 and -10, to (200, 100).
    w.op({ { "op", "drag-start" }, { "x", 500 }, { "y", 400 } });
    w.op({ { "op", "drag" }, { "x", 530 }, { "y", 390 } });
    EXPECT_EQ(w.window.getPosition(), juce::Point<int>(230, 90));
    w.op({ { "op", "drag" }, { "x", 480 }, { "y", "420" } }); // still from the same start; text read as a number
    EXPECT_EQ(w.window.getPosition(), juce::Point<int>(180, 120));
    // A second start takes the window's present place, (180, 120), as its base. Fractions are cut
    // toward zero, so the travel to (12, -3) is (2, 0); rounding to 11 and -4 would end at (181,
    // 121).
    w.op({ { "op", "drag-start" }, { "x", 10.9 }, { "y", -3.7 } }); // integers: 10, -3
    w.op({ { "op", "drag" }, { "x", 12 }, { "y", -3 } });
    EXPECT_EQ(w.window.getPosition(), juce::Point<int>(182, 120));

    // Set directly, so no display is needed. The drag that follows would otherwise end at (282,
    // 220).
    w.files.editor().setMaximised(true);
    w.op({ { "op", "drag-start" }, { "x", 0 }, { "y", 0 } });
    w.op({ { "op", "drag" }, { "x", 100 }, { "y", 100 } });
    EXPECT_EQ(w.window.getPosition(), juce::Point<int>(182, 120));
}

TEST(StandaloneWindow, CloseAndAudioGoToTheDesktopOnlyStandaloneAndOtherOpsToNothing)
{
    for (const bool standalone : { true, false })
    {
        WindowRig w(standalone);
        // Only the first two leave a request. An unknown op and an empty one are passed over,
        // which the count of 2 below proves.
        for (const char* op : { "close", "audio", "minimise", "" })
            w.op({ { "op", op } });
        w.op({ { "op", "drag-start" }, { "x", 0 }, { "y", 0 } });
        w.op({ { "op", "drag" }, { "x", 50 }, { "y", 50 } });
        const auto& asked = w.files.desktop->requests;
        if (standalone)
        {
            // Stops the test here on a wrong count, since the next lines index into the list.
            ASSERT_EQ(asked.size(), 2u);
            EXPECT_TRUE(bool(asked[0]["quit"]));
            EXPECT_TRUE(bool(asked[1]["audioSettings"]));
            EXPECT_EQ(w.window.getPosition(), juce::Point<int>(250, 150));
        }
        else
        {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(w.window.getPosition(), juce::Point<int>(200, 100)) << "a host's window is the host's";
        }
    }
}

TEST(StandaloneWindow, MaximizeWithNoScreenDoesNothingAndSendsNothing)
{
    WindowRig w;
    // With a display the op would have something to fill, and the expectations below hold only
    // when there is none.
    if (!juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "a display is present: the Xvfb window check covers maximize";
    w.op({ { "op", "maximize" } });
    EXPECT_FALSE(w.files.editor().isMaximised());
    EXPECT_EQ(w.files.rig.page.count("window"), 0);
}

TEST(StandaloneWindow, TheSetUpHidesTheTitleBarAndButtonsOnceAndOnlyStandalone)
{
    for (const bool standalone : { true, false })
    {
        WindowRig w(standalone);
        // Makes the window resizable first, so that the check further down shows the set-up
        // turning this off.
        w.window.setResizable(true, true);
        // The set-up is posted as a message when the editor joins a window, so nothing has changed
        // until the queue has run.
        editortest::runPostedMessages();
        // Counts the window's direct children that are buttons and visible; hidden buttons may
        // still exist.
        const auto visibleButtons = [&w] {
            int n = 0;
            for (auto* c : w.window.getChildren())
                n += dynamic_cast<juce::Button*>(c) != nullptr && c->isVisible();
            return n;
        };
        if (standalone)
        {
            EXPECT_EQ(w.window.getTitleBarHeight(), 0);
            EXPECT_FALSE(w.window.isResizable());
            EXPECT_EQ(visibleButtons(), 0);
            EXPECT_EQ(w.window.findColour(juce::ResizableWindow::backgroundColourId), juce::Colour(0xff0f1514));
            EXPECT_TRUE(w.window.isOpaque());
            // Done once: the window's own later changes stay.
            w.window.setTitleBarHeight(20);
            // Taking the editor out and putting it back is a new hierarchy change. A set-up that
            // did not remember it had run would set the height of 20 back to 0.
            w.window.setContentNonOwned(nullptr, false);
            w.window.setContentNonOwned(&w.files.editor(), true);
            editortest::runPostedMessages();
            EXPECT_EQ(w.window.getTitleBarHeight(), 20);
        }
        else
        {
            EXPECT_GT(w.window.getTitleBarHeight(), 0);
            EXPECT_GT(visibleButtons(), 0);
        }
    }
}

TEST(StandaloneWindow, TheSetUpWaitsForAWindowAndRunsNotAfterTheEditorIsGone)
{
    FilesRig files;
    juce::Component plain;
    // This first attempt finds no document window and must not count as done, or the real window
    // below would keep its title bar.
    plain.addAndMakeVisible(files.editor()); // no document window: nothing yet
    editortest::runPostedMessages();
    juce::DocumentWindow window("TALVEK", juce::Colours::white, juce::DocumentWindow::closeButton);
    plain.removeChildComponent(&files.editor());
    window.setContentNonOwned(&files.editor(), true);
    editortest::runPostedMessages();
    EXPECT_EQ(window.getTitleBarHeight(), 0) << "a later hierarchy change tries again";
    window.clearContentComponent();

    juce::DocumentWindow other("TALVEK", juce::Colours::white, juce::DocumentWindow::closeButton);
    {
        // Destroyed at the end of the block while its message still waits in the queue. The
        // message must notice that the editor is gone, and `other` must keep its title bar.
        FilesRig gone;
        other.setContentNonOwned(&gone.editor(), true);
        other.clearContentComponent();
    } // its set-up is still posted
    editortest::runPostedMessages();
    EXPECT_GT(other.getTitleBarHeight(), 0);
}

TEST(LaunchFiles, EachArgumentThatIsNoOptionIsAFileInOrder)
{
    // Base folder for relative names. Only paths are compared, so none of these files has to
    // exist.
    const juce::File here("/home/u/songs");
    struct Row
    {
        juce::StringArray args;
        juce::StringArray files;
    };
    // The first "--" ends the options, so "-odd name.talvek" and a second "--" are file names. In
    // a file URI "%20" and "%2B" are decoded while a plain "+" stays. Another host, another
    // scheme, a URI without a path and an empty argument give no file; a repeated name is kept
    // twice.
    const Row rows[] = {
        { { "a.talvek" }, { "/home/u/songs/a.talvek" } },
        { { "../b.talvek", "/tmp/c.json" }, { "/home/u/b.talvek", "/tmp/c.json" } },
        { { "-v", "--x=1", "a" }, { "/home/u/songs/a" } },
        { { "--", "-odd name.talvek", "--" }, { "/home/u/songs/-odd name.talvek", "/home/u/songs/--" } },
        { { "file:///tmp/take%20two.talvek" }, { "/tmp/take two.talvek" } },
        { { "file://localhost/tmp/a+b%2Bc.talvek" }, { "/tmp/a+b+c.talvek" } },
        { { "FILE:///tmp/caf%C3%A9.talvek" }, { juce::String::fromUTF8("/tmp/caf\xc3\xa9.talvek") } },
        { { "file://otherhost/tmp/a.talvek", "https://example.invalid/a.talvek", "file://" }, {} },
        { { "", "sub/dir/x.talvek" }, { "/home/u/songs/sub/dir/x.talvek" } },
        { { "z.talvek", "a.talvek", "z.talvek" }, { "/home/u/songs/z.talvek", "/home/u/songs/a.talvek", "/home/u/songs/z.talvek" } },
    };
    for (const auto& r : rows)
    {
        juce::StringArray got;
        for (const auto& f : talvek::launchFiles(r.args, here))
            got.add(f.getFullPathName());
        EXPECT_EQ(got, r.files) << r.args.joinIntoString(" | ");
    }
}
} // namespace
