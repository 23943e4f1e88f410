// Which messages an input's filter mask removes, by kind, and which inputs it applies to.
#include "midi/InputFilter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talvek;
using Bytes = std::vector<juce::uint8>;

namespace
{
bool passes(const juce::String& source, const Bytes& b, const juce::StringArray& names, const juce::Array<int32_t>& masks)
{
    return inputPasses(source, b.data(), int(b.size()), names, masks);
}

const Bytes noteOff { 0x80, 60, 0 }, noteOn16 { 0x9f, 60, 100 }, polyPressure { 0xa0, 60, 64 },
    polyPressure16 { 0xaf, 60, 64 }, controller { 0xb0, 1, 64 }, allNotesOff16 { 0xbf, 123, 0 }, tick { 0xf8 },
    start { 0xfa }, resume { 0xfb }, stop { 0xfc }, program { 0xc0, 5 }, channelPressure { 0xd0, 64 },
    pitchBend { 0xe0, 0, 64 }, sysex { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }, songPosition { 0xf2, 0, 0 },
    undefinedTick { 0xf9 }, reset { 0xff };
} // namespace

TEST(InputFilter, EachMaskBitRemovesItsKindOfMessage)
{
    // Passes for masks 0 to 7, one character each: bit 0 notes, bit 1 controllers, bit 2 clock.
    struct Row
    {
        const char* what;
        Bytes bytes;
        const char* byMask;
    };
    const Row rows[] = {
        { "note off, channel 1", noteOff, "01010101" },
        { "note on, channel 16", noteOn16, "01010101" },
        { "poly pressure, channel 1", polyPressure, "01010101" },
        { "poly pressure, channel 16", polyPressure16, "01010101" },
        { "controller, channel 1", controller, "00110011" },
        { "all notes off, channel 16", allNotesOff16, "00110011" },
        { "clock tick", tick, "00001111" },
        { "start", start, "00001111" },
        { "continue", resume, "00001111" },
        { "stop", stop, "00001111" },
        { "program change", program, "11111111" },
        { "channel pressure", channelPressure, "11111111" },
        { "pitch bend", pitchBend, "11111111" },
        { "SysEx", sysex, "11111111" },
        { "song position", songPosition, "11111111" },
        { "undefined real-time F9", undefinedTick, "11111111" },
        { "reset", reset, "11111111" },
    };
    for (const auto& row : rows)
        for (int32_t mask = 0; mask <= 7; ++mask)
        {
            // "Other" comes first with everything cleared: the mask must be the named input's.
            const juce::StringArray names { "Other", "Keys" };
            const juce::Array<int32_t> masks { 0, mask };
            SCOPED_TRACE(juce::String(row.what) + ", mask " + juce::String(mask));
            EXPECT_EQ(passes("Keys", row.bytes, names, masks), row.byMask[mask] == '1');
            // An input without an entry, or one whose name differs in case only, passes all.
            EXPECT_TRUE(passes("Pads", row.bytes, names, masks));
            EXPECT_TRUE(passes("keys", row.bytes, names, masks));
            EXPECT_TRUE(passes("", row.bytes, names, masks));
        }
}
