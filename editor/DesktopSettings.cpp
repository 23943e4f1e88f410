#include "editor/DesktopSettings.h"

// Defined for this file alone (cmake/plugin.cmake), so changing an address rebuilds one file.
#ifndef TALVEK_FEEDBACK_ADDRESS
#define TALVEK_FEEDBACK_ADDRESS ""
#endif
#ifndef TALVEK_SITE_ROOT
#define TALVEK_SITE_ROOT ""
#endif

namespace talvek
{
juce::String feedbackAddress()
{
    return juce::String::fromUTF8(TALVEK_FEEDBACK_ADDRESS);
}

juce::String updateSiteRoot()
{
    return juce::String::fromUTF8(TALVEK_SITE_ROOT);
}
} // namespace talvek
