// Fuzzes the state chunk reader with any bytes, as a host hands over whatever a project file
// holds (setStateInformation is loadStateChunk without its answer).
// A chunk either loads whole or changes nothing, and the save of what it loaded loads again to
// the same save. A refused input leaves a state whose save an earlier input already checked;
// an applied one is saved once, and that form is reloaded and saved again only the first time
// it turns up (fuzz/CheckedForms.h).
#include "fuzz/CheckedForms.h"
#include "fuzz/ProcessorFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& proc = talvek::fuzz::fuzzProcessor();
    static talvek::fuzz::CheckedForms checked;
    talvek::fuzz::beforeLoad(proc);
    if (!proc.loadStateChunk(data, int(size)))
        return 0;
    juce::MemoryBlock saved;
    proc.getStateInformation(saved);
    // An input that is its own save has just been reloaded and saved again.
    if (saved.matches(data, size) || !checked.firstTime(saved.getData(), saved.getSize()))
        return 0;
    talvek::fuzz::beforeLoad(proc);
    if (!proc.loadStateChunk(saved.getData(), int(saved.getSize())))
        std::abort();
    juce::MemoryBlock again;
    proc.getStateInformation(again);
    if (again != saved)
        std::abort();
    return 0;
}
