// Fuzzes the slot-file reader (JSON text to a slot) and the engine state reader: any text, any
// JSON shape. A slot read back from its own writing is the same slot.
#include "state/EngineJson.h"
#include "state/JsonText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    const juce::var v = talvek::parseJson(text);
    talvek::Slot slot;
    if (talvek::slotFromVar(slot, v))
    {
        talvek::Slot again;
        if (!talvek::slotFromVar(again, talvek::parseJson(talvek::toJsonLine(talvek::slotToVar(slot)))) || !(again == slot))
            std::abort();
    }
    talvek::Engine e;
    talvek::engineStateFromVar(e, v);
    (void) talvek::computePattern(e.lat, e.homeKnobs, &e.ovr);
    return 0;
}
