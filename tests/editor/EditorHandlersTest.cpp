// The page's events as the native side takes them: parameters and gestures as the host sees
// them, the store, the window's size, the actions that open addresses, and MIDI learn.
#include "EditorFixture.h"

#include "editor/FeedbackLink.h"
#include "editor/WindowSize.h"

#include <gtest/gtest.h>

#include <cmath>

using editortest::EditorRig;
using editortest::obj;

TEST(EditorParam, APageChangeNotifiesTheHostOnceAndIsNotEchoed)
{
    EditorRig rig;
    // The page sends the parameter's plain value, while the host's log holds normalised ones; that
    // is why the value is checked through rig.plain and not through the logged change.
    rig.editor->onParamEvent(obj({ { "id", "density" }, { "value", 0.8 } }));
    ASSERT_EQ(rig.host.changes.size(), 1u);
    EXPECT_EQ(rig.host.changes[0].index, rig.param("density").getParameterIndex());
    EXPECT_FLOAT_EQ(rig.plain("density"), 0.8f);
    EXPECT_TRUE(rig.host.gestures.empty()); // the page sends its own gestures around drags
    // The tick sends a parameter whose value differs from the one the editor last noted for the
    // page. The handler has to note 0.8 itself, or the page would get its own change back.
    rig.tick();
    EXPECT_EQ(rig.page.count("param"), 0);
}

TEST(EditorParam, WithinAMillionthNoNotificationButTheCacheIsRefreshed)
{
    EditorRig rig;
    auto& p = rig.param("density");
    // The host moves it (the editor has not seen it yet); the page then sends nearly the same.
    editortest::hostSets(p, 0.4f);
    // hostSets tells the parameter's listeners, so the host's own move is in the log too and has
    // to go before the page's event is judged.
    rig.host.changes.clear();
    const double plain = rig.plain("density");
    // 1e-9 is far inside the millionth, so the host hears nothing. The editor's noted value is
    // still the one from before the host's move, and unless this event renews it the tick below
    // would send a "param".
    rig.editor->onParamEvent(obj({ { "id", "density" }, { "value", plain + 1e-9 } }));
    EXPECT_TRUE(rig.host.changes.empty());
    rig.tick(); // the host's value is what the page just sent: no echo
    EXPECT_EQ(rig.page.count("param"), 0);
}

TEST(EditorParam, PayloadNumbersAreReadSafelyAndBeyondTheRangeSetItsEnd)
{
    EditorRig rig;
    const auto& range = rig.param("density").getNormalisableRange();
    const auto& steps = rig.param("steps").getNormalisableRange();
    struct Row
    {
        const char* id;
        juce::var value;
        float plain;
    };
    // The rows share one rig, so each starts from the value the row before left. 1e39 is above
    // float's largest value of about 3.4e38, and converting such a double to float is undefined in
    // C++, so the limit has to be applied while the number is still a double.
    const Row rows[] = {
        { "density", 1e300, range.end },
        { "density", -1e300, range.start },
        { "density", 1e39, range.end }, // beyond float's range, not only the parameter's
        { "density", "0.5", 0.5f },
        { "density", "nonsense", 0.0f }, // no number reads as 0, as a missing key does
        { "density", juce::var(), 0.0f },
        { "steps", 1e12, steps.end },
        { "steps", -7.0, steps.start },
    };
    for (const auto& r : rows)
    {
        rig.editor->onParamEvent(obj({ { "id", r.id }, { "value", r.value } }));
        // The row's plain value is put through the parameter's own range as well: a text that
        // reads as 0 lands on 0 only if the range holds 0, and otherwise on its nearer end.
        EXPECT_FLOAT_EQ(rig.plain(r.id), juce::jlimit(rig.param(r.id).getNormalisableRange().start,
                                                       rig.param(r.id).getNormalisableRange().end, r.plain))
            << r.id << " " << r.value.toString();
    }
    // The rows above filled the log; emptied, it shows that an unknown id reaches no parameter.
    rig.host.changes.clear();
    rig.editor->onParamEvent(obj({ { "id", "noSuchParam" }, { "value", 1.0 } }));
    EXPECT_TRUE(rig.host.changes.empty());
}

TEST(EditorGesture, PairedWhateverThePageSendsAndEndedWhenTheEditorGoes)
{
    EditorRig rig;
    const auto i = std::to_string(rig.param("density").getParameterIndex());
    rig.editor->onGestureEvent(obj({ { "id", "density" }, { "on", true } }));
    // A second "on" without an "off" between must not open a second gesture, as the host would
    // then wait for two ends. The unknown id after it opens none either.
    rig.editor->onGestureEvent(obj({ { "id", "density" }, { "on", true } }));
    rig.editor->onGestureEvent(obj({ { "id", "noSuchParam" }, { "on", true } }));
    EXPECT_EQ(rig.host.gestures, (std::vector<std::string> { "begin " + i }));
    // The processor and its listener outlive the editor here, so the "end" sent while the editor
    // is destroyed still reaches the log.
    rig.editor.reset(); // the page closed mid-drag
    EXPECT_EQ(rig.host.gestures, (std::vector<std::string> { "begin " + i, "end " + i }));
}

TEST(EditorStore, SetsTheKeyAndActsOnAcid2AndIgnoresAnEmptyKey)
{
    EditorRig rig;
    rig.editor->onStoreEvent(obj({ { "key", "talv.acid2" }, { "value", "1" } }));
    EXPECT_TRUE(rig.proc->acid2Enabled.load());
    EXPECT_EQ(rig.proc->getUiStore()["talv.acid2"].toString(), "1");
    // The value is compared as text: "1" switches the flag on, and "true" switches it off again.
    rig.editor->onStoreEvent(obj({ { "key", "talv.acid2" }, { "value", "true" } }));
    EXPECT_FALSE(rig.proc->acid2Enabled.load());
    // The number of keys is compared before and after, which catches an entry stored under an
    // empty name. The second event has no "key" at all and must count as empty too.
    const int before = rig.proc->getUiStore().getDynamicObject()->getProperties().size();
    rig.editor->onStoreEvent(obj({ { "key", "" }, { "value", "x" } }));
    rig.editor->onStoreEvent(obj({ { "value", "x" } }));
    EXPECT_EQ(rig.proc->getUiStore().getDynamicObject()->getProperties().size(), before);
}

TEST(EditorWindow, SizeByViewModeAtStartAndOnTheSizeOp)
{
    struct Row
    {
        juce::var view;
        int height;
    };
    // Only the exact lower-case names have a height of their own; "MIDI", an empty text and a
    // missing value fall back to 700.
    const Row rows[] = { { "midi", 616 }, { "mini", 604 }, { "full", 700 }, { "MIDI", 700 }, { "", 700 }, { juce::var(), 700 } };
    for (const auto& r : rows)
    {
        // A new rig for each row: the stored view mode lives in the processor, and the last row
        // expects the default height with none stored.
        EditorRig rig;
        rig.editor->onWindowEvent(obj({ { "op", "size" }, { "view", r.view } }));
        EXPECT_EQ(rig.editor->getWidth(), talvek::editorWidth);
        EXPECT_EQ(rig.editor->getHeight(), r.height) << r.view.toString();
        // The store's view mode sizes the next editor.
        if (!r.view.isVoid())
            rig.editor->onStoreEvent(obj({ { "key", "talv.view" }, { "value", r.view } }));
        // The editor is replaced but the processor stays, so the new height can come only from
        // what the processor kept.
        rig.makeEditor();
        EXPECT_EQ(rig.editor->getHeight(), r.height) << "from the store: " << r.view.toString();
    }
}

TEST(EditorWindow, WhileMaximisedOnlyTheViewModeChangesUntilRestored)
{
    EditorRig rig(true);
    rig.editor->setMaximised(true);
    // The height of "mini" is 604, yet 700 stays while maximised. The mode is remembered and its
    // height applied by setMaximised(false).
    rig.editor->onWindowEvent(obj({ { "op", "size" }, { "view", "mini" } }));
    EXPECT_EQ(rig.editor->getHeight(), 700);
    EXPECT_EQ(rig.editor->getViewMode(), "mini");
    rig.editor->setMaximised(false);
    EXPECT_EQ(rig.editor->getHeight(), 604);
    rig.editor->onWindowEvent(obj({ { "op", "maximize" } })); // the standalone window's own
    rig.editor->onWindowEvent(obj({ { "op", "close" } }));
    EXPECT_EQ(rig.editor->getHeight(), 604);
}

TEST(EditorAction, OpenUpdateOpensOnlyTheUpdatesAddressUnderTheSiteRoot)
{
    struct Row
    {
        const char* root;
        juce::var url;
        bool opens;
    };
    // The addresses with a space and with ".." do begin with the site root, so comparing the
    // beginning alone would let them through; they are refused all the same. The other host and
    // the script scheme fail already at the root.
    const Row rows[] = {
        { "https://127.0.0.1/", "https://127.0.0.1/TALVEK-0.3.0.tar.gz", true },
        { "https://127.0.0.1/", "https://127.0.0.1/$(/tmp/mark)", true }, // handed over as it is: no shell runs it
        { "https://127.0.0.1/", "javascript:alert(1)", false },
        { "https://127.0.0.1/", "https://evil.example/TALVEK.tar.gz", false },
        { "https://127.0.0.1/", "https://127.0.0.1/a b", false },
        { "https://127.0.0.1/", "https://127.0.0.1/../x", false },
        { "https://127.0.0.1/", juce::var(), false },
        { "", "https://127.0.0.1/TALVEK-0.3.0.tar.gz", false }, // no site root: nothing
    };
    for (const auto& r : rows)
    {
        EditorRig rig;
        rig.editor->setUpdateSiteRoot(r.root);
        // A row without an address stands for no update known at all, not for an update with an
        // empty address.
        rig.proc->setUpdateInfo(r.url.isVoid() ? juce::var() : obj({ { "v", "0.3.0" }, { "url", r.url }, { "note", "" } }));
        // The page's own "url" is never used.
        rig.editor->onActionEvent(obj({ { "op", "openUpdate" }, { "url", "https://127.0.0.1/page" } }));
        if (r.opens)
            EXPECT_EQ(rig.desktop->opened, juce::StringArray(r.url.toString())) << r.url.toString();
        else
            EXPECT_TRUE(rig.desktop->opened.isEmpty()) << r.url.toString();
    }
}

TEST(EditorAction, FeedbackOpensExactlyTheMailLink)
{
    for (const bool standalone : { false, true })
    {
        // The rig gives a processor that is not standalone the undefined wrapper type, and the
        // link names that one "CLAP".
        EditorRig rig(standalone);
        rig.editor->onActionEvent(obj({ { "op", "feedback" } }));
        EXPECT_TRUE(rig.desktop->opened.isEmpty()); // no address built in: nowhere to send to
        rig.editor->setFeedbackAddress("fb@talvek.invalid");
        rig.editor->onActionEvent(obj({ { "op", "feedback" } }));
        // The kernel's release is read while the test runs and escaped in the same way, so the
        // expected text holds on any Linux machine. The context goes into both the subject and the
        // body.
        const juce::String context = juce::String("0.2.1,%20") + (standalone ? "Standalone" : "CLAP") + ",%20Linux%20"
                                     + talvek::mailtoEscape(talvek::kernelRelease());
        EXPECT_EQ(rig.desktop->opened,
                  juce::StringArray("mailto:fb@talvek.invalid?subject=TALVEK%20feedback%20(" + context + ")&body=%0A%0A%E2%80%94%0A"
                                    + context));
    }
}

TEST(EditorAction, EveryActionIsFollowedByTheEngineViewWhenItChanged)
{
    EditorRig rig;
    rig.editor->onActionEvent(obj({ { "op", "regen" } }));
    // sentNames also moves the rig's mark forward, so the next call lists only what the two later
    // actions sent. Neither of them changes the engine view, hence no second "engine".
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "engine" }));
    rig.editor->onActionEvent(obj({ { "op", "noSuchOp" } }));
    rig.editor->onActionEvent(obj({ { "op", "slotExport" } })); // slot 1 is empty: its status only
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "slotfile" }));
}

TEST(EditorLearn, ClearRemovesEveryBindingOfTheTargetAndSendsOneMap)
{
    EditorRig rig;
    auto& map = rig.proc->mapState.midiMap;
    const int density = rig.proc->targetCode("k:density"), other = rig.proc->targetCode("k:color");
    // -1 is what a free place in the map holds, so a target without a code would make the stores
    // and checks below meaningless.
    ASSERT_GE(density, 0);
    map[74].store(density);                                   // cc 74, channel 1
    // A place holds the target's code plus the controller kind times kindStride. This number
    // therefore differs from density itself, and clearing must still recognise the target in it.
    map[75].store(density + talvek::kindTwos * talvek::kindStride); // a relative controller
    map[talvek::noteKeyBase + 60].store(density);             // note 60
    map[76].store(other);
    const int revision = rig.proc->mapState.mapRevision.load();
    rig.editor->onLearnEvent(obj({ { "op", "clear" }, { "target", "k:density" } }));
    EXPECT_EQ(map[74].load(), -1);
    EXPECT_EQ(map[75].load(), -1);
    EXPECT_EQ(map[talvek::noteKeyBase + 60].load(), -1);
    EXPECT_EQ(map[76].load(), other);
    // Three bindings go but the revision rises by one, and the page gets its single map straight
    // from the event, with no tick between.
    EXPECT_EQ(rig.proc->mapState.mapRevision.load(), revision + 1);
    const auto maps = rig.page.payloadsOf("map");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]["learned"].toString(), "");

    // A target that names nothing changes nothing and sends nothing.
    rig.editor->onLearnEvent(obj({ { "op", "clear" }, { "target", "k:noSuchParam" } }));
    EXPECT_EQ(rig.proc->mapState.mapRevision.load(), revision + 1);
    EXPECT_EQ(rig.page.count("map"), 1);
}

TEST(EditorLearn, TargetArmsAndOffDisarms)
{
    EditorRig rig;
    struct Row
    {
        const char* op;
        const char* target;
        int expected; // -2: the code of target
    };
    // The armed target carries over from row to row: the empty target must disarm what the first
    // row armed, and "off" must disarm "a:regen" from the row before although it names another
    // target.
    const Row rows[] = { { "target", "k:density", -2 }, { "target", "", -1 }, { "target", "k:noSuchParam", -1 },
                         { "target", "a:regen", -2 },  { "off", "k:density", -1 } };
    for (const auto& r : rows)
    {
        // Any value but -1 would do: it shows that each event clears an old result and candidate,
        // even when its target is refused.
        rig.proc->learn.learnResult.store(5);
        rig.proc->learn.learnCandidate.store(5);
        rig.editor->onLearnEvent(obj({ { "op", r.op }, { "target", r.target } }));
        EXPECT_EQ(rig.proc->learn.learnTarget.load(), r.expected == -2 ? rig.proc->targetCode(r.target) : r.expected) << r.op << " " << r.target;
        EXPECT_EQ(rig.proc->learn.learnResult.load(), -1);
        EXPECT_EQ(rig.proc->learn.learnCandidate.load(), -1);
    }
    rig.editor->onLearnEvent(obj({ { "op", "target" }, { "target", "k:density" } }));
    rig.editor.reset(); // a closed window leaves nothing armed
    EXPECT_EQ(rig.proc->learn.learnTarget.load(), -1);
}

TEST(EditorEvents, TheHookSeesEachEventFirstAndUnknownNamesDoNothing)
{
    EditorRig rig;
    std::vector<std::string> seen;
    rig.editor->pageEventHook = [&](const juce::String& name, const juce::var&) {
        // The host's log is still empty when the hook runs ahead of the handler, so " before" in
        // the text proves the order.
        seen.push_back(name.toStdString() + (rig.host.changes.empty() ? " before" : " after"));
    };
    EXPECT_TRUE(rig.editor->handlePageEvent("param", obj({ { "id", "density" }, { "value", 0.9 } })));
    EXPECT_FALSE(rig.editor->handlePageEvent("params", obj({})));
    EXPECT_FALSE(rig.editor->handlePageEvent("Param", obj({})));
    // "params" and "Param" did not reach the hook: names must match exactly, and an unknown one is
    // turned away before it.
    EXPECT_EQ(seen, (std::vector<std::string> { "param before" }));
    EXPECT_EQ(rig.host.changes.size(), 1u);
    // Each known event must also be accepted with an empty payload, so every handler has to cope
    // with missing keys.
    for (const char* name : TalvekEditor::pageEventNames())
        EXPECT_TRUE(rig.editor->handlePageEvent(name, obj({})));
}
