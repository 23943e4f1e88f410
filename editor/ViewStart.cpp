#include "editor/ViewStart.h"

#include <juce_events/juce_events.h>

namespace talvek
{
bool webViewCanStart()
{
    if (juce::JUCEApplicationBase::isStandaloneApp())
        return true;
    // The file that holds this code (JUCE finds it by the address of its own code) is a shared
    // object, not the running program, exactly when it is a bundle a host loaded.
    const auto code = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto program = juce::File("/proc/self/exe").getLinkedTarget();
    return code.exists() && program.exists() && code != program;
}
} // namespace talvek
