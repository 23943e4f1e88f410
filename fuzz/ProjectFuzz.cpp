// Fuzzes loadProject with any text, as a project file from disk: it loads whole or changes
// nothing, and a loaded project's text loads again to the same text. Each distinct text is
// reloaded once (fuzz/CheckedForms.h).
#include "fuzz/CheckedForms.h"
#include "fuzz/ProcessorFuzz.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& proc = talvek::fuzz::fuzzProcessor();
    static talvek::fuzz::CheckedForms checked;
    talvek::fuzz::beforeLoad(proc);
    // Read as a project file is: a text that is not UTF-8 is refused before the JSON reader.
    if (!proc.loadProject(talvek::parseProjectText(data, size)))
        return 0;
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    const auto saved = talvek::toJsonText(proc.getProject());
    // An input that is its own text has just been loaded and written again.
    if (saved == text || !checked.firstTime(saved.toRawUTF8(), saved.getNumBytesAsUTF8()))
        return 0;
    talvek::fuzz::beforeLoad(proc);
    if (!proc.loadProject(talvek::parseJson(saved)))
        std::abort();
    if (talvek::toJsonText(proc.getProject()) != saved)
        std::abort();
    return 0;
}
