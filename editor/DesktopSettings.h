#pragma once
// Addresses fixed when the plug-in is built (CMake cache settings TALVEK_FEEDBACK_ADDRESS and
// TALVEK_SITE_ROOT). Both are empty unless the build sets them, and empty means the
// feedback button and the update's Download button open nothing.

#include <juce_core/juce_core.h>

namespace talvek
{
juce::String feedbackAddress();
juce::String updateSiteRoot();
} // namespace talvek
