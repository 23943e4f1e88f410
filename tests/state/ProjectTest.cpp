// The project object: keys, what it leaves out, and what loading it changes.
#include "StateTestHelpers.h"

#include "state/JsonText.h"
#include "state/EngineJson.h"
#include "state/ProjectFile.h"
#include "support/VarKeys.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
using talvek::test::keysOf;
// Gives the value in the parameter's own units, not the 0 to 1 form that getValue returns. The id
// must exist, because getRawParameterValue returns null for an unknown one and the result is
// dereferenced.
float plain(TalvekProcessor& p, const char* id)
{
    return *p.parameters.getRawParameterValue(id);
}

// Records every gesture and value the parameters report to the host.
struct GestureLog : juce::AudioProcessorListener
{
    // One flat list in order of arrival, so a single string comparison checks which parameters
    // were touched, how often, and that each set lies between its begin and end.
    juce::StringArray events;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { events.add("set " + juce::String(index)); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { events.add("begin " + juce::String(index)); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { events.add("end " + juce::String(index)); }
};
} // namespace

TEST(Project, KeysAndWhatIsLeftOut)
{
    TalvekProcessor p;
    // A fixed seed gives the same random state on each run, so a failure can be repeated.
    juce::Random r(3);
    randomise(p, r);
    const juce::var v = p.getProject();
    EXPECT_EQ(keysOf(v).joinIntoString(","), "format,version,app,params,engine,midimap,lfodraw,rootseq,beat,ui");
    EXPECT_EQ(v["format"].toString(), "talvek");
    EXPECT_EQ(int(v["version"]), 1);
    EXPECT_TRUE(v["app"].isString());

    const juce::StringArray params = keysOf(v["params"]);
    // 159 parameters less the five setup parameters named in the loop below. Adding a parameter
    // means changing this count, and the child element count in StateChunkInputTest.cpp with it.
    EXPECT_EQ(params.size(), 159 - 5);
    for (const char* id : { "launchpad", "midiPlay", "clockMode", "clockOffset", "sound" })
        EXPECT_FALSE(params.contains(id)) << id;
    EXPECT_EQ(params[0], p.paramList[0]->getParameterID());
    // The project stores plain values, not normalised ones. The float is widened to double on both
    // sides, so exact equality is right here.
    EXPECT_EQ(double(v["params"]["cutoff"]), double(plain(p, "cutoff")));

    const juce::StringArray ui = keysOf(v["ui"]);
    EXPECT_FALSE(ui.contains("talv.view"));
    EXPECT_FALSE(ui.contains("talv.theme"));
    EXPECT_TRUE(ui.contains("talv.note"));

    // The file text: CR LF line ends, no byte-order mark, and the same text after a load.
    const juce::String text = talvek::projectToText(v);
    EXPECT_TRUE(text.contains("\r\n"));
    // The scan runs over UTF-8 bytes and fails on a line feed at position 0 too, where the first
    // half of the condition stops the read of bytes[i - 1].
    const std::string bytes = text.toStdString();
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    EXPECT_TRUE(text.startsWithChar('{'));
    // The text goes into a fresh instance, so equal text afterwards means that everything the
    // project carries was both written and read back.
    TalvekProcessor q;
    ASSERT_TRUE(q.loadProject(talvek::parseJson(text)));
    EXPECT_EQ(talvek::projectToText(q.getProject()), text);
}

TEST(Project, RefusedProjectsChangeNothing)
{
    TalvekProcessor p;
    juce::Random r(5);
    randomise(p, r);
    const juce::MemoryBlock before = save(p);
    const juce::var good = p.getProject();
    // Copies of a juce::var share one object, so changing a plain copy would change "good" as
    // well. Going through text makes a separate object for each altered case.
    juce::var wrong = talvek::parseJson(talvek::toJsonLine(good));
    wrong.getDynamicObject()->setProperty("format", "talvek2");
    juce::var missing = talvek::parseJson(talvek::toJsonLine(good));
    missing.getDynamicObject()->removeProperty("format");
    // 100000 open brackets with no end: parsing has to return without running out of stack, and
    // loadProject must refuse whatever comes back.
    const juce::String deep = juce::String::repeatedString("[", 100000);
    const juce::var cases[] = {
        wrong, missing, {}, juce::var("talvek"), talvek::parseJson(deep),
        talvek::parseJson("{\"format\": \"TALVEK\"}"), talvek::parseJson("[{\"format\": \"talvek\"}]"),
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(p.loadProject(c));
        // The saved chunk is compared byte by byte, so a refused project that altered any saved
        // part before it was turned down would show here.
        EXPECT_TRUE(save(p) == before);
    }
    // 0xC3 starts a two-byte UTF-8 sequence, but a quote follows it, so the whole text is
    // rejected. The size passed leaves out the terminating zero, here and in the calls below.
    const char bad[] = "{\"format\": \"talvek\", \"x\": \"\xC3\"}";
    EXPECT_TRUE(talvek::parseProjectText(bad, sizeof(bad) - 1).isVoid());
    // Readers accept any JSON text: a byte-order mark, CR LF or LF line ends, one line.
    const char withMark[] = "\xEF\xBB\xBF{\r\n  \"format\": \"talvek\"\r\n}";
    EXPECT_EQ(talvek::parseProjectText(withMark, sizeof(withMark) - 1)["format"].toString(), "talvek");
    const char plainText[] = "{\"format\":\"talvek\",\n\"version\":1}";
    EXPECT_EQ(int(talvek::parseProjectText(plainText, sizeof(plainText) - 1)["version"]), 1);
}

TEST(Project, WhatALoadChanges)
{
    TalvekProcessor p;
    // Set to 0 because the file below asks for 1; the two must differ to show that the file's
    // value is ignored.
    p.parameters.getParameter("sound")->setValueNotifyingHost(0.0f);
    {
        // The store is written directly, so its lock is taken by hand and released at the end of
        // this block, before any load.
        const juce::ScopedLock lock(p.uiState.uiStoreLock);
        p.uiState.uiStore->setProperty("talv.theme", "dark");
        p.uiState.uiStore->setProperty("talv.keep", "yes");
    }
    p.setMapFromVar(talvek::parseJson(R"({"cc|1|74": "k:cutoff"})"));
    p.setRootSeq(talvek::parseJson("[1,2,3]"));

    GestureLog log;
    // Added after the preparation above, so the log holds just the events of the load.
    p.addListener(&log);
    // "talv.both" appears in both "ui" and "store" to show which one wins, and "talv.theme"
    // differs from the stored "dark". 1e999 overflows to infinity when parsed.
    const bool ok = p.loadProject(talvek::parseJson(R"({"format": "talvek",
        "params": {"sound": 1, "nothing": 3, "cutoff": 1e30, "reso": "0.5", "drive": 1e999},
        "ui": {"talv.acid2": "1", "talv.theme": "paper", "talv.lfo": 1, "talv.both": "ui"},
        "store": {"talv.both": "store", "talv.list": [1, {"a": 2}]}})"));
    p.removeListener(&log);
    ASSERT_TRUE(ok);

    EXPECT_EQ(plain(p, "sound"), 0.0f); // setup parameters are never read
    EXPECT_EQ(p.parameters.getParameter("cutoff")->getValue(), 1.0f); // above the maximum: the maximum
    EXPECT_EQ(plain(p, "reso"), 0.5f);
    const int cutoff = p.paramIndex("cutoff"), reso = p.paramIndex("reso");
    // One complete gesture for each parameter that takes a value, with cutoff closed before reso
    // opens. The unknown id, "sound" and the infinite "drive" must leave no event at all.
    EXPECT_EQ(log.events.joinIntoString(","),
              juce::String("begin ") + juce::String(cutoff) + ",set " + juce::String(cutoff) + ",end " + juce::String(cutoff)
                  + ",begin " + juce::String(reso) + ",set " + juce::String(reso) + ",end " + juce::String(reso));

    const juce::var store = p.getUiStore();
    EXPECT_EQ(store["talv.acid2"].toString(), "1");
    // Store values end up as text: the number 1 becomes "1", and the list further down becomes its
    // one-line JSON.
    EXPECT_EQ(store["talv.lfo"].toString(), "1");
    EXPECT_EQ(store["talv.theme"].toString(), "dark");
    EXPECT_EQ(store["talv.keep"].toString(), "yes");
    // "store" takes precedence over "ui" for the same key. Keys the file does not name, such as
    // "talv.keep", survive, so the load merges into the store and does not replace it.
    EXPECT_EQ(store["talv.both"].toString(), "store");
    EXPECT_EQ(store["talv.list"].toString(), "[1,{\"a\":2}]");
    // The flag follows the "talv.acid2" entry that the load has just put in the store.
    EXPECT_TRUE(p.acid2Enabled.load());

    // Without "midimap", "lfodraw" and "rootseq" those stay; an empty map clears the map.
    EXPECT_EQ(talvek::toJsonLine(p.getMidiMap()), R"({"cc|1|74":"k:cutoff"})");
    EXPECT_EQ(p.rootSequence.rootSeq[2].load(), 3);
    ASSERT_TRUE(p.loadProject(talvek::parseJson(R"({"format": "talvek", "midimap": {}})")));
    EXPECT_EQ(talvek::toJsonLine(p.getMidiMap()), "{}");
}

TEST(Project, PageWrittenStoreFeedsTheEngineFallback)
{
    TalvekProcessor source;
    {
        const juce::SpinLock::ScopedLockType lock(source.engineLock);
        source.engine.regen(4242, talvek::defaultKnobs);
        source.engine.saveSlot(1, talvek::defaultKnobs);
    }
    const juce::var engine = source.engineToVar(source.engine);
    // The scale knob is moved off its default, so that finding 3 after the load proves the home
    // knobs were read and not just initialised.
    talvek::Knobs homeKnobs = talvek::defaultKnobs;
    homeKnobs[talvek::kScale] = 3;
    auto* home = new juce::DynamicObject();
    home->setProperty("seed", 4242);
    home->setProperty("lat", engine["home"]);
    home->setProperty("knobs", talvek::knobsToVar(homeKnobs));
    auto* store = new juce::DynamicObject();
    // Each store entry is a string of JSON text, not a nested object, so the load has to parse it
    // a second time.
    store->setProperty("talv.params", R"({"seed": 4242, "lock": true, "bpm": 99.5})");
    store->setProperty("talv.home", talvek::toJsonLine(juce::var(home)));
    store->setProperty("talv.slots", talvek::toJsonLine(engine["slots"]));
    // The project has no "engine" key, so the seed, lock, tempo, home and slots checked below can
    // come from the store alone.
    auto* project = new juce::DynamicObject();
    project->setProperty("format", "talvek");
    project->setProperty("store", juce::var(store));

    TalvekProcessor p;
    ASSERT_TRUE(p.loadProject(juce::var(project)));
    EXPECT_EQ(p.internalBpm.load(), 99.5f);
    const juce::SpinLock::ScopedLockType lock(p.engineLock);
    EXPECT_EQ(p.engine.seed, 4242u);
    EXPECT_TRUE(p.engine.lock);
    EXPECT_EQ(p.engine.homeKnobs[talvek::kScale], 3);
    // The current latents are taken from the stored home, so both start out equal.
    EXPECT_EQ(p.engine.lat, p.engine.home);
    EXPECT_TRUE(p.engine.slots[1].used);
    EXPECT_FALSE(p.engine.slots[0].used);
}
