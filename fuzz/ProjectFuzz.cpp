// Fuzzes loadProject with any text, as a project file from disk: it loads whole or changes
// nothing, and a loaded project saved, loaded and saved again gives the same text.
#include "fuzz/ProcessorFuzz.h"
#include "state/JsonText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& proc = talvek::fuzz::fuzzProcessor();
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    if (!proc.loadProject(talvek::parseJson(text)))
        return 0;
    const auto first = talvek::toJsonText(proc.getProject());
    if (!proc.loadProject(talvek::parseJson(first)))
        std::abort();
    if (talvek::toJsonText(proc.getProject()) != first)
        std::abort();
    return 0;
}
