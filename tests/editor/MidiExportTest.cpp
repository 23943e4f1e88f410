// A part's MIDI file from the page: the Base64 it comes in, the name it is stored under, what
// the desktop is asked, and the answer the page gets for a "save".
#include "FilesFixture.h"

#include "state/Base64Text.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

using editortest::FilesRig;
using editortest::obj;

namespace
{
// Takes the given number of bytes from a 14-byte header, starting over at its end: 13 is one short
// of a whole header, 20 is the header and its first six bytes again.
juce::String base64Of(int bytes)
{
    juce::MemoryBlock block;
    for (int i = 0; i < bytes; ++i)
        block.append("MThd\0\0\0\6\0\0\0\1\1\xe0" + (i % 14), 1);
    return juce::Base64::toBase64(block.getData(), block.getSize());
}
} // namespace

TEST(MidiBase64, OnlyPlainBase64WithItsFillAtTheEnd)
{
    // 13, 14 and 15 bytes cover the three endings: two fill characters, one, and none. Among the
    // refused texts, "TVRo ZA=" and "TVRo-A==" are eight characters long, so it is the space and
    // the dash that refuse them, not the length.
    const struct
    {
        juce::String text;
        int bytes; // -1: refused
    } cases[] = {
        { base64Of(13), 13 },     { base64Of(14), 14 },        { base64Of(15), 15 },  { "", 0 },
        { "TVRoZA==", 4 },        { "TVRoZA=", -1 },           { "TVRoZ", -1 },      { "TV=oZA==", -1 },
        { "TVRo=A==", -1 },       { "TVRoZA==TVRo", -1 },      { "TVRo\nZA==", -1 }, { "TVRo ZA=", -1 },
        { "TVRo-A==", -1 },       { "TVRoZA===", -1 },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock out;
        EXPECT_EQ(talvek::decodeBase64(c.text, out), c.bytes >= 0) << c.text;
        // A refused text must leave the block empty: the expected size for -1 is 0.
        EXPECT_EQ(int(out.getSize()), juce::jmax(0, c.bytes)) << c.text;
    }
}

TEST(MidiExport, StoredUnderATimeStampedNameAndAnsweredForASave)
{
    FilesRig f(false); // in a plug-in host as standalone
    // formatted gives local time, so the stamp is worked out here instead of written down. It
    // starts with a space, and no row ticks the clock, so all rows share it; that is how the
    // second "acid.mid" comes to need its _2.
    const auto stamp = juce::Time(editortest::clockStartMs).formatted(" %H%M%S");
    const auto failed = R"({"ok": false, "text": "MIDI file could not be saved."})";
    // Only one ".mid" is taken off a name before the stamp goes in, and a slash is dropped:
    // "a/b.mid.mid" becomes "ab.mid", the stamp and ".mid". Rows build on the files of those
    // before them, so their order matters.
    const struct
    {
        const char* op;
        const char* name;
        juce::String data;
        juce::String stored;  // "" nothing stored
        const char* desktop;  // the requests, "|"-joined kinds
        juce::String answer;  // the "midi" event, "" none
    } cases[] = {
        { "save", "acid.mid", base64Of(14), "acid" + stamp + ".mid", "reveal", "ok" },
        { "save", "acid.mid", base64Of(14), "acid" + stamp + "_2.mid", "reveal", "ok" }, // the same second
        { "save", "ACID.MID", base64Of(20), "ACID" + stamp + ".mid", "reveal", "ok" }, // another name here
        { "save", "chords", base64Of(14), "chords" + stamp + ".mid", "reveal", "ok" },
        { "save", "", base64Of(14), stamp + ".mid", "reveal", "ok" },
        { "save", "a/b.mid.mid", base64Of(14), "ab.mid" + stamp + ".mid", "reveal", "ok" },
        { "save", "short.mid", base64Of(13), "", "", failed },
        { "save", "inner.mid", "TV=o" + base64Of(14), "", "", failed },
        { "save", "broken.mid", base64Of(14) + "\n", "", "", failed },
        { "drag", "bass.mid", base64Of(14), "bass" + stamp + ".mid", "drag|reveal", "" },
        { "share", "lead.mid", base64Of(14), "lead" + stamp + ".mid", "reveal", "" },
        { "drag", "short.mid", base64Of(13), "", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.op) + " " + c.name);
        f.desktop->requests.clear();
        // Comparing the folder before and after shows what the row added. An overwritten file
        // would add no name, and a leftover partial file would add a second one.
        const auto before = f.onDisk();
        const int answers = f.rig.page.count("midi");
        f.rig.editor->handlePageEvent("midi", obj({ { "op", c.op }, { "name", c.name }, { "data", c.data } }));
        juce::StringArray now;
        for (const auto& name : f.onDisk())
            if (!before.contains(name))
                now.add(name);
        EXPECT_EQ(now.joinIntoString("|"), c.stored);
        juce::StringArray kinds;
        for (const auto& r : f.desktop->requests)
        {
            // A request is an object whose first property is named after its kind and holds the
            // file's full path, so the name read here is also the key for the path.
            kinds.add(r.getDynamicObject()->getProperties().getName(0).toString());
            EXPECT_EQ(r[juce::Identifier(kinds[kinds.size() - 1])].toString(), f.folder().getChildFile(c.stored).getFullPathName());
        }
        EXPECT_EQ(kinds.joinIntoString("|"), c.desktop);
        // Drags and shares get no answer, not even when the data is refused.
        if (c.answer.isEmpty())
        {
            EXPECT_EQ(f.rig.page.count("midi"), answers);
            continue;
        }
        ASSERT_EQ(f.rig.page.count("midi"), answers + 1);
        const auto sent = f.rig.page.payloadsOf("midi").back();
        if (c.answer == "ok")
        {
            EXPECT_TRUE(bool(sent["ok"]));
            // The page is told the name really used, with its stamp and any _2.
            EXPECT_EQ(sent["text"].toString(), c.stored);
        }
        else
            EXPECT_EQ(juce::JSON::toString(sent, true), c.answer);
    }
    // The first file still holds its own bytes after the later save under the same name.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(f.folder().getChildFile("acid" + stamp + ".mid").loadFileAsData(bytes));
    juce::MemoryBlock expected;
    talvek::decodeBase64(base64Of(14), expected);
    EXPECT_EQ(bytes, expected); // as they came, valid MIDI or not
}

TEST(MidiExport, AFolderThatCannotBeMadeOrAFullDiskStoresNothingAndSaysSo)
{
    FilesRig f(false);
    // 4000 bytes are well over the limit of 1000 set below, so this save runs into it.
    const auto save = obj({ { "op", "save" }, { "name", "acid.mid" }, { "data", base64Of(4000) } });
    {
        // The limit ends with this block, so the second save can fail only because of the folder.
        const talvek::test::FileSizeLimit limit(1000);
        f.rig.editor->handlePageEvent("midi", save);
    }
    EXPECT_EQ(f.onDisk().joinIntoString("|"), ""); // neither the file nor a part of it
    ASSERT_TRUE(f.folder().deleteRecursively());
    // With a plain file at its path, the folder can't be created again.
    ASSERT_TRUE(f.folder().replaceWithText("a file where the folder must be"));
    f.rig.editor->handlePageEvent("midi", save);
    const auto sent = f.rig.page.payloadsOf("midi");
    // Each failed save gets its own answer, and neither asks the desktop to reveal a file that
    // isn't there.
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& s : sent)
        EXPECT_FALSE(bool(s["ok"]));
    EXPECT_TRUE(f.desktop->requests.empty());
    f.folder().deleteFile();
}
