/*
 * Converts map keys and target codes to text and back. Both directions share the two name tables,
 * so what one writes the other reads. Parsing is strict: malformed or out-of-range text yields
 * false or -1, while a code that has no text form yields an empty string. Parameter names come
 * from the caller's lookups, which may be empty functions.
 */
#include "midi/MidiMap.h"

namespace talvek
{
// Indexed by KeyKind, so the order must follow the enum.
const char* const keyKinds[3] = { "cc", "r2", "rb" };
// An entry's position is its action number: "throwAcid" at 9 gives code 265, which the learn
// handshake also relies on.
const char* const actNames[numActions] = {
    "play", "regen", "mutate", "lock", "home", "sethome", "regenRhythm", "regenNotes",
    "regenDub", "throwAcid", "throwDub", "regenDubRhythm", "regenDubChords", "back", "regenPerc",
    "regenAcid2",
};

namespace
{
// A non-empty run of decimal digits as a number; values past 9999 saturate (nothing valid is
// that large, and a long digit string must not overflow).
int digitsValue(const juce::String& s)
{
    if (s.isEmpty())
        return -1;
    int value = 0;
    for (auto p = s.getCharPointer(); !p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (c < '0' || c > '9')
            return -1;
        // Capping at every digit keeps the product within int: at most 10000 * 10 + 9.
        value = juce::jmin(10000, value * 10 + int(c - '0'));
    }
    return value;
}
} // namespace

juce::String keyString(int key, int kind)
{
    const bool note = key >= noteKeyBase;
    // Key 2236 is a note; its low bits leave 188, which is channel 2, number 60, so "n|2|60".
    const int k = key & (noteKeyBase - 1);
    const juce::String kindText = note ? juce::String("n") : juce::String(keyKinds[juce::jlimit(0, 2, kind)]);
    return kindText + "|" + juce::String(k / 128 + 1) + "|" + juce::String(k % 128);
}

bool parseKeyString(const juce::String& text, int& key, int& kind)
{
    const juce::StringArray parts = juce::StringArray::fromTokens(text, "|", "");
    if (parts.size() != 3)
        return false;
    int k = -1;
    bool note = false;
    if (parts[0] == "n")
    {
        note = true;
        k = kindAbsolute;
    }
    else
        for (int i = 0; i < 3; ++i)
            if (parts[0] == keyKinds[i])
                k = i;
    if (k < 0)
        return false;
    const int channel = digitsValue(parts[1]), number = digitsValue(parts[2]);
    if (channel < 1 || channel > 16 || number < 0 || number > 127)
        return false;
    // The outputs are written only once all three parts have passed, so a failed parse leaves the
    // caller's values alone.
    key = (note ? noteKeyBase : 0) + 128 * (channel - 1) + number;
    kind = k;
    return true;
}

int targetCode(const juce::String& text, const ParamLookup& paramIndexOf)
{
    const int colon = text.indexOfChar(':');
    if (colon < 0)
        return -1;
    const juce::String prefix = text.substring(0, colon), rest = text.substring(colon + 1);
    if (prefix == "k")
    {
        const int index = paramIndexOf ? paramIndexOf(rest) : -1;
        // An index of 256 or more would read as an action or slot code.
        return index >= 0 && index < actionBase ? index : -1;
    }
    if (prefix == "a")
    {
        for (int i = 0; i < numActions; ++i)
            if (rest == actNames[i])
                return actionBase + i;
        return -1;
    }
    if (prefix == "s")
    {
        const int slot = digitsValue(rest);
        // Non-digit text arrives as -1 and fails the lower bound; "s:7" gives 327.
        return slot >= 0 && slot < 8 ? slotBase + slot : -1;
    }
    return -1;
}

juce::String targetString(int code, const ParamName& paramId)
{
    // Ranges are tested from the highest down, because a slot code would also pass the action
    // test.
    if (code >= slotBase)
        return code < slotBase + 8 ? "s:" + juce::String(code - slotBase) : juce::String();
    if (code >= actionBase)
        return code < actionBase + numActions ? "a:" + juce::String(actNames[code - actionBase]) : juce::String();
    if (code < 0 || !paramId)
        return {};
    const juce::String id = paramId(code);
    return id.isEmpty() ? juce::String() : "k:" + id;
}

} // namespace talvek
