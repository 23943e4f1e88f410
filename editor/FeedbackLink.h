#pragma once
// The "Send feedback" mail: a mailto link whose subject and body name the version, the plug-in
// format and the system, so a report says where it came from without the user typing it.

#include <juce_audio_processors/juce_audio_processors.h>

namespace talvek
{
// The format's short name as users know it; JUCE's "undefined" wrapper is the CLAP one.
juce::String wrapperName(juce::AudioProcessor::WrapperType type);

// The running kernel's release text (uname), e.g. "6.1.0-18-amd64"; empty if uname fails.
juce::String kernelRelease();

// The version (e.g. "0.2.1"), the wrapper and the system: "0.2.1, LV2, Linux 6.1.0-18-amd64".
juce::String feedbackContext(const juce::String& wrapper, const juce::String& kernel);

// Keeps ASCII letters, digits and , $ _ - . * ! ' ( ) and writes every other byte of the UTF-8
// text as "%" and two upper-case hexadecimal digits (a space is "%20").
juce::String mailtoEscape(const juce::String& text);

// "mailto:" + address + "?subject=" + the escaped subject + "&body=" + the escaped body, or ""
// when no address is set (a build without one has nowhere to send to).
juce::String makeFeedbackLink(const juce::String& address, const juce::String& wrapper,
                              const juce::String& kernel);
} // namespace talvek
