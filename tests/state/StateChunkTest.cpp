/*
 * Tests the processor's saved state three ways: as bytes, as a round trip, and against JUCE's own
 * writer. The first test pins the layout of a fresh instance's chunk, down to the order of
 * attributes and JSON keys. The second saves one processor, loads the chunk into another and saves
 * again, then compares live fields too, since equal bytes alone would not show a part that both
 * saves left out. The third skips the processor and gives hand-built XML trees to
 * talvek::chunkFromXml.
 */
#include "StateTestHelpers.h"

#include "state/JsonText.h"
#include "state/StateChunk.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// The order itself is under test: XmlElement keeps attributes as they were added, so writing them
// in another order changes the chunk's bytes.
const char* const attributeOrder[9] = {
    "ui", "engine", "midimap", "lfodraw", "clockport", "voiceports", "midisetup", "rootseq", "beat",
};
} // namespace

TEST(StateChunk, BytesAsTheHostStoresThem)
{
    TalvekProcessor p;
    const juce::MemoryBlock mb = save(p);
    // Nine bytes surround the text: four of magic, four of length and a closing zero. The
    // assertion stops the test before the fixed offsets below are read from a shorter block.
    ASSERT_GT(mb.getSize(), 9u);
    const auto* b = static_cast<const juce::uint8*>(mb.getData());
    EXPECT_EQ(b[0], 0x56);
    EXPECT_EQ(b[1], 0x43);
    EXPECT_EQ(b[2], 0x32);
    EXPECT_EQ(b[3], 0x21);
    // Joined by hand from the lowest byte up, so the result does not depend on the machine's byte
    // order. Bytes 2C 01 00 00 give 300, and the whole chunk is then 309 bytes.
    const juce::uint32 length = juce::uint32(b[4]) | juce::uint32(b[5]) << 8 | juce::uint32(b[6]) << 16 | juce::uint32(b[7]) << 24;
    EXPECT_EQ(length + 9, mb.getSize());
    EXPECT_EQ(b[mb.getSize() - 1], 0);

    const juce::String text = chunkText(mb);
    EXPECT_FALSE(text.containsChar('\n'));
    EXPECT_FALSE(text.containsChar('\r'));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "TALVEK");
    // The count is fixed, so a change in how many PARAM elements are written has to be made here
    // too.
    EXPECT_EQ(xml->getNumChildElements(), 159);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ(child->getTagName(), "PARAM");
        EXPECT_TRUE(child->hasAttribute("id"));
        EXPECT_TRUE(child->hasAttribute("value"));
    }
    ASSERT_EQ(xml->getNumAttributes(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(xml->getAttributeName(i), attributeOrder[i]);

    EXPECT_EQ(xml->getStringAttribute("clockport"), "auto");
    // The parser has already undone the XML escapes, so this is the plain JSON text. In the chunk
    // itself the quotes stand as entities.
    EXPECT_EQ(xml->getStringAttribute("voiceports"), "[\"\",\"\",\"\",\"\"]");
    EXPECT_EQ(xml->getStringAttribute("midisetup"), "{\"chans\":[1,2,3,6],\"slideCc\":-1,\"inputs\":{}}");
    EXPECT_EQ(xml->getStringAttribute("rootseq"), "[-1,-1,-1,-1,-1,-1,-1,-1]");
    EXPECT_EQ(xml->getStringAttribute("midimap"), "{}");
    EXPECT_EQ(xml->getStringAttribute("ui"), "{}");

    // The JSON attributes keep their key orders.
    const juce::var engine = talvek::parseJson(xml->getStringAttribute("engine"));
    juce::StringArray keys;
    // A DynamicObject lists its properties in the order they were added, so the joined names show
    // the order in the text.
    for (const auto& prop : engine.getDynamicObject()->getProperties())
        keys.add(prop.name.toString());
    EXPECT_EQ(keys.joinIntoString(","), "seed,lock,bpm,home,lat,homeKnobs,ovr,homeOvr,chain,slots");
    keys.clear();
    const juce::var beatState = talvek::parseJson(xml->getStringAttribute("beat"));
    for (const auto& prop : beatState.getDynamicObject()->getProperties())
        keys.add(prop.name.toString());
    EXPECT_EQ(keys.joinIntoString(","), "seeds,edits,lat,len,cond,rat,mute,drift,slots");
}

TEST(StateChunk, RoundTripsByteForByte)
{
    // The fixed seed makes every run draw the same values, so a failing round can be repeated. The
    // generator is carried over, giving rounds 1 to 3 different states, while round 0 keeps a
    // fresh instance's defaults.
    juce::Random r(1234);
    for (int round = 0; round < 4; ++round)
    {
        TalvekProcessor a;
        if (round > 0)
            randomise(a, r);
        const juce::MemoryBlock first = save(a);

        TalvekProcessor b;
        load(b, first);
        const juce::MemoryBlock second = save(b);
        ASSERT_EQ(first.getSize(), second.getSize()) << "round " << round;
        EXPECT_TRUE(first == second) << "round " << round;
        if (!(first == second))
        {
            // Show the first difference.
            const auto ta = chunkText(first), tb = chunkText(second);
            int i = 0;
            while (i < ta.length() && ta[i] == tb[i])
                ++i;
            // The window is 80 characters to each side of the difference. Near the start substring
            // clamps a negative index to 0, so a difference at 30 prints characters 0 to 109.
            ADD_FAILURE() << ta.substring(i - 80, i + 80) << "\n---\n" << tb.substring(i - 80, i + 80);
        }

        // What the chunk carries is live in the loaded instance.
        {
            // Both locks cover the plain engine and drum slot fields. SpinLock is not re-entrant,
            // so nothing inside this block may take either lock again.
            const juce::SpinLock::ScopedLockType la(a.engineLock), lb(b.engineLock);
            EXPECT_EQ(a.engine.seed, b.engine.seed);
            EXPECT_EQ(a.engine.lat, b.engine.lat);
            EXPECT_EQ(a.engine.home, b.engine.home);
            EXPECT_EQ(a.engine.homeKnobs, b.engine.homeKnobs);
            EXPECT_EQ(a.engine.ovr, b.engine.ovr);
            EXPECT_EQ(a.engine.homeOvr, b.engine.homeOvr);
            EXPECT_EQ(a.engine.lock, b.engine.lock);
            EXPECT_EQ(a.engine.chainLen, b.engine.chainLen);
            EXPECT_EQ(a.engine.chain, b.engine.chain);
            for (size_t s = 0; s < 8; ++s)
            {
                const auto &sa = a.engine.slots[s], &sb = b.engine.slots[s];
                // Once the flags are known to agree, one of them decides for both. The other
                // fields of an unused slot are not compared.
                ASSERT_EQ(sa.used, sb.used);
                if (!sa.used)
                    continue;
                EXPECT_EQ(sa.seed, sb.seed);
                EXPECT_EQ(sa.lat, sb.lat);
                EXPECT_EQ(sa.home, sb.home);
                EXPECT_EQ(sa.knobs, sb.knobs);
                EXPECT_EQ(sa.homeKnobs, sb.homeKnobs);
                EXPECT_EQ(sa.ovr, sb.ovr);
                EXPECT_EQ(sa.homeOvr, sb.homeOvr);
            }
            EXPECT_EQ(a.drumSlots.beatSlots, b.drumSlots.beatSlots);
        }
        EXPECT_EQ(a.internalBpm.load(), b.internalBpm.load());
        for (int i = 0; i < a.paramList.size(); ++i)
        {
            const auto *pa = a.paramList[i], *pb = b.paramList[i];
            // Compared in the parameter's own units, because many normalised values can stand for
            // the same step of a stepped parameter.
            EXPECT_EQ(pa->convertFrom0to1(pa->getValue()), pb->convertFrom0to1(pb->getValue())) << pa->getParameterID();
        }
        EXPECT_EQ(a.getClockPort(), b.getClockPort());
        EXPECT_EQ(a.getVoicePortNames(), b.getVoicePortNames());
        EXPECT_EQ(a.portSettings.voiceChannels, b.portSettings.voiceChannels);
        EXPECT_EQ(a.portSettings.slideCc, b.portSettings.slideCc);
        EXPECT_EQ(a.portSettings.inputNames, b.portSettings.inputNames);
        EXPECT_EQ(a.portSettings.inputMasks, b.portSettings.inputMasks);
        for (size_t k = 0; k < 8; ++k)
            EXPECT_EQ(a.rootSequence.rootSeq[k].load(), b.rootSequence.rootSeq[k].load());
        for (size_t k = 0; k < a.mapState.midiMap.size(); ++k)
            ASSERT_EQ(a.mapState.midiMap[k].load(), b.mapState.midiMap[k].load()) << k;
        // Two vars holding objects are equal only if they hold the same object, so the stores are
        // compared as text. That checks the key order as well.
        EXPECT_EQ(talvek::toJsonLine(a.getUiStore()), talvek::toJsonLine(b.getUiStore()));
        // The flag follows the talv.acid2 key of the UI store, so this shows that loading also
        // refreshed what is derived from the store.
        EXPECT_EQ(a.acid2Enabled.load(), b.acid2Enabled.load());
    }
}

// The chunk writer gives JUCE's own bytes, which every saved chunk was written in, whatever
// the tree holds: every ASCII character, line ends, text beyond ASCII, text between elements,
// empty and nested elements.
TEST(StateChunk, WrittenAsJuceWritesIt)
{
    juce::String everyAscii;
    // Starts at 1 because a zero character would end the string.
    for (juce::juce_wchar c = 1; c < 128; ++c)
        everyAscii += juce::String::charToString(c);
    juce::XmlElement root("TalvekState");
    root.setAttribute("ascii", everyAscii);
    root.setAttribute("lines", "a\nb\r\nc\td");
    // Characters of two, three and four UTF-8 bytes; the last lies beyond U+FFFF.
    root.setAttribute("wide", juce::String::fromUTF8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"));
    root.setAttribute("json", R"({"a":[1,2.5,"x&y<z>"],"b":{"c":null}})");
    root.setAttribute("empty", "");
    auto* param = root.createNewChildElement("PARAM");
    param->setAttribute("id", "cutoff");
    param->setAttribute("value", 0.25);
    root.createNewChildElement("EMPTY");
    auto* nest = root.createNewChildElement("nest");
    nest->addTextElement("text\nwith <" + everyAscii + "> and lines\r\n");
    nest->createNewChildElement("inner")->setAttribute("k", juce::String::fromUTF8("\xc3\xa9"));
    nest->addTextElement("after");

    // param has attributes but no children, so as a root of its own it covers a document that is a
    // single empty element.
    for (const auto* xml : { &root, param })
    {
        juce::MemoryBlock ours, theirs;
        talvek::chunkFromXml(*xml, ours);
        juce::AudioProcessor::copyXmlToBinary(*xml, theirs);
        ASSERT_EQ(ours, theirs);
    }
    // One mebibyte of zeros, far longer than the chunk. MemoryBlock compares sizes as well as
    // bytes, so an old tail left behind would fail the test.
    juce::MemoryBlock reused(1 << 20, true); // a host may hand a used block
    talvek::chunkFromXml(root, reused);
    juce::MemoryBlock theirs;
    juce::AudioProcessor::copyXmlToBinary(root, theirs);
    EXPECT_EQ(reused, theirs);
}
