// Fuzzes setStateInformation with any bytes: a host hands over whatever a project file holds.
// A chunk either loads whole or changes nothing, so saving right after any input and loading
// that save must give the same save again.
#include "fuzz/ProcessorFuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& proc = talvek::fuzz::fuzzProcessor();
    proc.setStateInformation(data, int(size));
    juce::MemoryBlock first, second;
    proc.getStateInformation(first);
    proc.setStateInformation(first.getData(), int(first.getSize()));
    proc.getStateInformation(second);
    if (first != second)
        std::abort();
    return 0;
}
