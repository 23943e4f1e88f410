/*
 * Builds a mailto link whose subject and body carry the program version, the plug-in format and
 * the kernel release. makeFeedbackLink takes format and kernel as arguments, so its caller fetches
 * them first, and it escapes subject and body but not the address.
 */
#include "editor/FeedbackLink.h"

#include <cstring>

#include <sys/utsname.h>

#ifndef TALVEK_VERSION
#define TALVEK_VERSION "0.0.0"
#endif

namespace talvek
{
juce::String wrapperName(juce::AudioProcessor::WrapperType type)
{
    using P = juce::AudioProcessor;
    switch (type)
    {
    // An undefined wrapper type is reported as CLAP, as is any value the switch does not list.
    case P::wrapperType_Undefined: return "CLAP";
    case P::wrapperType_VST: return "VST";
    case P::wrapperType_VST3: return "VST3";
    case P::wrapperType_AudioUnit: return "AU";
    case P::wrapperType_AudioUnitv3: return "AUv3";
    case P::wrapperType_AAX: return "AAX";
    case P::wrapperType_Standalone: return "Standalone";
    case P::wrapperType_Unity: return "Unity";
    case P::wrapperType_LV2: return "LV2";
    }
    return "CLAP";
}

juce::String kernelRelease()
{
    utsname names {};
    if (uname(&names) != 0)
        return {};
    return juce::String::fromUTF8(names.release);
}

juce::String feedbackContext(const juce::String& wrapper, const juce::String& kernel)
{
    return juce::String(TALVEK_VERSION) + ", " + wrapper + ", Linux " + kernel;
}

// Works on UTF-8 bytes, so one character can give several escapes: a line feed becomes %0A, the
// dash U+2014 becomes %E2%80%94.
juce::String mailtoEscape(const juce::String& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    juce::String out;
    for (auto p = text.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, because a negative char would index outside the hex table.
        const auto byte = static_cast<unsigned char>(*p);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
                          || (byte >= '0' && byte <= '9') || std::strchr(",$_-.*!'()", byte) != nullptr;
        if (kept)
            out << static_cast<char>(byte);
        else
            out << '%' << hex[byte >> 4] << hex[byte & 15];
    }
    return out;
}

juce::String makeFeedbackLink(const juce::String& address, const juce::String& wrapper,
                              const juce::String& kernel)
{
    // Without an address there is no link, and the caller gets an empty string.
    if (address.isEmpty())
        return {};
    const auto context = feedbackContext(wrapper, kernel);
    const auto subject = "TALVEK feedback (" + context + ")";
    const auto body = juce::String("\n\n") + juce::String::charToString(0x2014) + "\n" + context;
    return "mailto:" + address + "?subject=" + mailtoEscape(subject) + "&body=" + mailtoEscape(body);
}
} // namespace talvek
