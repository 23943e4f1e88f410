// What the state reader does with chunks it did not write: refusals change nothing, accepted
// chunks take each missing or malformed part's default.
#include "StateTestHelpers.h"

#include "state/JsonText.h"

#include <gtest/gtest.h>

#include <thread>

using namespace statetest;

namespace
{
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The attribute text goes in as it stands, so JSON containing quotes must be passed with &quot; in
// their place.
juce::String root(const juce::String& attributes, const juce::String& tag = "TALVEK")
{
    return header + "<" + tag + " " + attributes + "/>";
}

// Copies one byte from each int, which is its low byte on a little-endian machine.
juce::MemoryBlock bytes(std::initializer_list<int> b)
{
    juce::MemoryBlock mb;
    for (int x : b)
        mb.append(&x, 1);
    return mb;
}

// Limiting n to the block's size keeps the copy from reading past its end.
juce::MemoryBlock truncated(const juce::MemoryBlock& mb, size_t n)
{
    return juce::MemoryBlock(mb.getData(), juce::jmin(n, mb.getSize()));
}
} // namespace

TEST(StateChunkInput, RefusedChunksChangeNothing)
{
    TalvekProcessor p;
    juce::Random r(7);
    randomise(p, r);
    // The reference for each comparison below. The state is randomised, so a part that was reset
    // to its default by mistake would differ from it.
    const juce::MemoryBlock good = save(p);
    const juce::String text = chunkText(good);

    juce::String deep = header + "<TALVEK>";
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";
    juce::MemoryBlock badUtf8 = chunkOf(root("rootseq=\"[5]\""));
    // The text starts after 8 bytes of magic and length, and the XML declaration is plain ASCII,
    // so its character count is also its byte count. Offset 3 in "<TALVEK" is the L; the V after
    // it cannot continue the sequence that 0xC3 starts.
    static_cast<char*>(badUtf8.getData())[8 + header.length() + 3] = char(0xC3); // a lone lead byte

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    // The later arguments of chunkOf replace the stored length and the magic number. 0x80000010 is
    // negative when taken as a signed 32-bit length. The two root tag cases carry a valid rootseq,
    // so skipping the tag check would change the state, and "TALVEKS" catches a check that
    // compares just the first letters.
    const Case cases[] = {
        { "empty", {} },
        { "one byte", bytes({ 0x56 }) },
        { "header only", truncated(good, 8) },
        { "truncated", truncated(good, good.getSize() / 2) },
        { "wrong magic", chunkOf(text, -1, 0x21324357u) },
        { "length 0", chunkOf(text, 0) },
        { "length with top bit", chunkOf(text, 0x80000010) },
        { "text starts with 0", chunkOf(juce::String(), 40) },
        { "malformed XML", chunkOf(header + "<TALVEK rootseq=\"[5]\"") },
        { "not XML", chunkOf("{\"format\": \"talvek\"}") },
        { "invalid UTF-8", badUtf8 },
        { "deep nesting", chunkOf(deep) },
        { "another root", chunkOf(root("rootseq=\"[5]\"", "OTHER")) },
        { "longer root tag", chunkOf(root("rootseq=\"[5]\"", "TALVEKS")) },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(p.loadStateChunk(c.chunk.getData(), int(c.chunk.getSize()))) << c.name;
        EXPECT_TRUE(save(p) == good) << c.name;
        // setStateInformation returns nothing, so a refusal through this entry point shows only in
        // the unchanged save.
        p.setStateInformation(c.chunk.getData(), int(c.chunk.getSize()));
        EXPECT_TRUE(save(p) == good) << c.name;
    }
    // The untouched chunk is still accepted, which shows that the refusals above come from the
    // damage and not from the instance. The null pointer with a size of 100 must not be read.
    EXPECT_TRUE(p.loadStateChunk(good.getData(), int(good.getSize())));
    p.setStateInformation(nullptr, 100);
    EXPECT_TRUE(save(p) == good);
}

TEST(StateChunkInput, AcceptedChunksTakeTheirDefaults)
{
    // Each case loads over a randomised instance; an accepted chunk replaces everything it
    // carries, and what it lacks takes the reader's default.
    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
        std::function<void(TalvekProcessor&)> check;
    };
    // The brackets are balanced, so this is well-formed JSON and depth is the one thing wrong with
    // it.
    const juce::String deepJson = juce::String::repeatedString("[", 5000) + juce::String::repeatedString("]", 5000);
    const Case cases[] = {
        { "lower-case root tag", chunkOf(root("rootseq=\"[5]\"", "talvek")),
          [](TalvekProcessor& p) { EXPECT_EQ(p.rootSequence.rootSeq[0].load(), 5); } },
        { "length beyond the block", chunkOf(root("rootseq=\"[5]\""), 1000000),
          [](TalvekProcessor& p) { EXPECT_EQ(p.rootSequence.rootSeq[0].load(), 5); } },
        { "no attributes",
          chunkOf(root("")),
          [](TalvekProcessor& p) {
              // ASSERT leaves this lambda at the first wrong code, where EXPECT would print a line
              // for every entry of the map.
              for (size_t k = 0; k < p.mapState.midiMap.size(); ++k)
                  ASSERT_EQ(p.mapState.midiMap[k].load(), -1);
              EXPECT_EQ(p.getClockPort(), "auto");
              EXPECT_EQ(p.getVoicePortNames(), (std::array<juce::String, 4> {}));
              EXPECT_EQ(p.portSettings.voiceChannels, (std::array<juce::int32, 4> { 1, 2, 3, 6 }));
              EXPECT_EQ(p.portSettings.slideCc, -1);
              EXPECT_TRUE(p.portSettings.inputNames.isEmpty());
              EXPECT_EQ(talvek::toJsonLine(p.getUiStore()), "{}");
              EXPECT_FALSE(p.acid2Enabled.load());
              for (auto& x : p.rootSequence.rootSeq)
                  EXPECT_EQ(x.load(), -1);
              const juce::SpinLock::ScopedLockType lock(p.engineLock);
              // No engine and no UI store: a fresh seed from the engine's generator.
              EXPECT_LT(p.engine.seed, 1000000000u);
              // The seed is random here, so the latents are checked against those computed from
              // whatever seed was picked.
              EXPECT_EQ(p.engine.lat, talvek::makeLatents(p.engine.seed));
              EXPECT_EQ(p.engine.chainLen, 0);
              EXPECT_EQ(p.engine.active, -1);
              for (const auto& s : p.engine.slots)
                  EXPECT_FALSE(s.used);
              for (const auto& b : p.drumSlots.beatSlots)
                  EXPECT_FALSE(b.filled);
              EXPECT_EQ(p.beat.seeds[3].load(), talvek::mod::Beat::defaultSeed(3));
              EXPECT_EQ(p.beat.len[0].load(), 16);
              EXPECT_EQ(p.beat.mute.load(), 0);
          } },
        { "setup clamped",
          chunkOf(root("midisetup=\"{&quot;chans&quot;:[0,40],&quot;slideCc&quot;:-5,&quot;inputs&quot;:{&quot;A&quot;:7,&quot;B&quot;:9,&quot;C&quot;:-1}}\"")),
          [](TalvekProcessor& p) {
              // 0 and 40 clamp to the channel range 1 to 16, and the two channels not listed keep
              // their defaults, 3 and 6.
              EXPECT_EQ(p.portSettings.voiceChannels, (std::array<juce::int32, 4> { 1, 16, 3, 6 }));
              EXPECT_EQ(p.portSettings.slideCc, -1);
              // A's mask 7 and B's 9, which clamps to 7, mean no filtering and are not stored. C's
              // -1 clamps to 0, which does filter, so it is the one entry left.
              EXPECT_EQ(p.portSettings.inputNames, juce::StringArray({ "C" }));
              EXPECT_EQ(p.portSettings.inputMasks, juce::Array<juce::int32>({ 0 }));
          } },
        { "slide controller above range", chunkOf(root("midisetup=\"{&quot;slideCc&quot;:300}\"")),
          [](TalvekProcessor& p) { EXPECT_EQ(p.portSettings.slideCc, 127); } },
        { "ports", chunkOf(root("clockport=\"\" voiceports=\"[&quot;-&quot;,7]\"")),
          [](TalvekProcessor& p) {
              EXPECT_EQ(p.getClockPort(), "auto");
              // The number 7 is taken as the port name "7", and the two names not listed are
              // empty.
              EXPECT_EQ(p.getVoicePortNames(), (std::array<juce::String, 4> { "-", "7", "", "" }));
          } },
        { "wrong types everywhere",
          chunkOf(root("ui=\"[1]\" engine=\"7\" midimap=\"[]\" lfodraw=\"{}\" voiceports=\"{}\" midisetup=\"[]\" rootseq=\"{}\" beat=\"true\"")),
          [](TalvekProcessor& p) {
              // Each attribute holds valid JSON of the wrong type, so parsing succeeds and it is
              // the type checks that must fall back to the defaults.
              EXPECT_EQ(talvek::toJsonLine(p.getUiStore()), "{}");
              EXPECT_EQ(p.rootSequence.rootSeq[0].load(), -1);
              EXPECT_EQ(p.portSettings.voiceChannels[3], 6);
              const juce::SpinLock::ScopedLockType lock(p.engineLock);
              EXPECT_LT(p.engine.seed, 1000000000u);
          } },
        { "attribute nested too deeply", chunkOf(root("rootseq=\"" + deepJson + "\" beat=\"" + deepJson + "\"")),
          [](TalvekProcessor& p) { EXPECT_EQ(p.rootSequence.rootSeq[0].load(), -1); } },
        { "numbers beyond range",
          chunkOf(root("rootseq=\"[1e999,-1e999,99999999999999999999,2.9]\" "
                       "engine=\"{&quot;seed&quot;:1e999,&quot;bpm&quot;:1e999,&quot;chain&quot;:[1e999,3]}\"")),
          [](TalvekProcessor& p) {
              // Both infinities give an empty entry. The 20-digit number is too large for an
              // integer but finite, so it clamps to 11, and 2.9 is cut to 2.
              EXPECT_EQ(p.rootSequence.rootSeq[0].load(), -1);
              EXPECT_EQ(p.rootSequence.rootSeq[1].load(), -1);
              EXPECT_EQ(p.rootSequence.rootSeq[2].load(), 11);
              EXPECT_EQ(p.rootSequence.rootSeq[3].load(), 2);
              EXPECT_TRUE(std::isfinite(p.internalBpm.load()));
              const juce::SpinLock::ScopedLockType lock(p.engineLock);
              // An infinite seed reads as 0, unlike an absent engine, which gets a fresh seed. Of
              // the two chain entries one is kept.
              EXPECT_EQ(p.engine.seed, 0u);
              EXPECT_EQ(p.engine.chainLen, 1);
          } },
        { "parameter values that are no numbers",
          chunkOf(header + "<TALVEK><PARAM id=\"cutoff\" value=\"nan\"/><PARAM id=\"reso\" value=\"inf\"/>"
                  "<PARAM id=\"volume\" value=\"1e999\"/><PARAM id=\"nothing\" value=\"1\"/><PARAM id=\"drive\" value=\"0.25\"/>"
                  "<PARAM id=\"drive\" value=\"0.75\"/><OTHER id=\"dly\" value=\"1\"/></TALVEK>"),
          [](TalvekProcessor& p) {
              for (const char* id : { "cutoff", "reso", "volume" })
              {
                  auto* param = p.parameters.getParameter(id);
                  // The instance was randomised before the load, so finding the default means the
                  // bad value reset the parameter and did not merely leave it alone.
                  EXPECT_EQ(param->getValue(), param->getDefaultValue()) << id;
              }
              // With two entries for the same id the first one counts.
              EXPECT_FLOAT_EQ(*p.parameters.getRawParameterValue("drive"), 0.25f);
              const auto xml = juce::parseXML(chunkText(save(p)));
              // Saving writes one child for each parameter, so the unknown id, the second "drive"
              // and the OTHER element have not been carried along.
              EXPECT_EQ(xml->getNumChildElements(), 159);
              EXPECT_EQ(xml->getNumAttributes(), 9);
          } },
    };
    // One generator serves all the cases, so each starts from a different random state. Adding or
    // moving a case changes the start of those after it.
    juce::Random r(11);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TalvekProcessor p;
        randomise(p, r);
        p.setStateInformation(c.chunk.getData(), int(c.chunk.getSize()));
        c.check(p);
        // Whatever was read, it saves and loads back to the same bytes.
        const juce::MemoryBlock once = save(p);
        TalvekProcessor q;
        load(q, once);
        // This also holds where the load picked a random seed, because that seed is then part of
        // the first save.
        EXPECT_TRUE(save(q) == once);
    }
}

TEST(StateChunkInput, LoadLeavesNoPendingSlotActionOrCrossfadeToReplay)
{
    TalvekProcessor a;
    a.parameters.getParameter("xfade")->setValueNotifyingHost(0.7f);
    // setValueNotifyingHost takes a value from 0 to 1, so the plain slot numbers 2 and 5 are
    // converted first.
    a.parameters.getParameter("xfA")->setValueNotifyingHost(a.parameters.getParameter("xfA")->convertTo0to1(2.0f));
    a.parameters.getParameter("xfB")->setValueNotifyingHost(a.parameters.getParameter("xfB")->convertTo0to1(5.0f));
    const juce::MemoryBlock chunk = save(a);

    TalvekProcessor b;
    {
        const juce::SpinLock::ScopedLockType lock(b.engineLock);
        b.engine.saveSlot(2, talvek::defaultKnobs);
        // Leaves an action waiting in the target instance, which the load has to cancel so that it
        // does not run on the newly loaded state.
        b.engine.pendingKind = talvek::pendingRegen;
        b.engine.pendingSlot = 2;
    }
    // A copy, so that the counters can be compared after the load has changed them.
    const auto genBefore = b.engine.gen;
    load(b, chunk);
    // The remembered crossfade must already equal the loaded one, so that the load itself does not
    // look like a move. The slots are remembered from zero: 2 is kept as 1, and 5 as 4.
    EXPECT_FLOAT_EQ(b.xfadeMemory.lastXfade.load(), *b.parameters.getRawParameterValue("xfade"));
    EXPECT_EQ(b.xfadeMemory.lastXfadeA.load(), 1);
    EXPECT_EQ(b.xfadeMemory.lastXfadeB.load(), 4);
    // Passes when the flag was set, and exchange clears it in the same step.
    EXPECT_FALSE(b.lpReinit.exchange(false) == false);
    const juce::SpinLock::ScopedLockType lock(b.engineLock);
    EXPECT_EQ(b.engine.pendingKind, talvek::pendingNone);
    EXPECT_EQ(b.engine.active, -1);
    EXPECT_EQ(b.engine.pendingSlot, -1);
    EXPECT_EQ(b.drumSlots.currentBeatSlot, -1);
    // Each counter goes up by exactly one, so the whole load counts as a single change per entry.
    for (size_t s = 0; s < genBefore.size(); ++s)
        EXPECT_EQ(b.engine.gen[s], genBefore[s] + 1);
}

TEST(StateChunkInput, LoadsOnTheHostThreadWhileTheMessageThreadReads)
{
    // Hosts load state on threads of their own; the port names and the setup are read by the
    // message thread meanwhile and must always be one whole setting or the other.
    TalvekProcessor a, b, p;
    // The two settings differ in every name that is checked, so a value can be traced to one chunk
    // or the other.
    a.setPortNames("First port", { "x", "", "", "" });
    b.setPortNames("Second port", { "y", "-", "", "" });
    const juce::MemoryBlock ca = save(a), cb = save(b);
    std::atomic<bool> done { false };
    std::thread loader([&] {
        // The last pass, i = 39, is odd and loads the second chunk, which is why the final check
        // can expect "Second port".
        for (int i = 0; i < 40; ++i)
            load(p, i % 2 == 0 ? ca : cb);
        done = true;
    });
    int reads = 0;
    while (!done.load())
    {
        const juce::String clock = p.getClockPort();
        // "auto" is allowed because the first reads may come before any load. The clock and voice
        // names are checked separately, since a load can fall between the two calls.
        EXPECT_TRUE(clock == "auto" || clock == "First port" || clock == "Second port") << clock;
        const auto voices = p.getVoicePortNames();
        EXPECT_TRUE(voices[0].isEmpty() || voices[0] == "x" || voices[0] == "y");
        // The results do not matter; the calls are there to run alongside the loads.
        juce::ignoreUnused(p.getMidiSetup(), p.getMidiMap());
        ++reads;
    }
    loader.join();
    // Guards against a run in which the loader finished before the loop began and nothing was
    // tested.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(p.getClockPort(), "Second port");
}
