#pragma once
// JUCE's standalone window and plug-in holder as the app uses them, shared by the app and its
// window check. The page draws the whole window, so the window has no border of its own (JUCE's
// 1-pixel one would make a maximised window overhang its display by two pixels) and the dark
// page's background.

// JUCE's plug-in client headers define Component as a macro, so only what the window needs.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace talvek
{
class StandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow(const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder)
        : juce::StandaloneFilterWindow(title, juce::Colour(0xff0f1514), std::move(holder))
    {
        // JUCE's constructor sized the window with the base's border, before this one applied.
        // A size change, not setResizable: that would make a new native window.
        if (auto* content = getContentComponent())
            setContentComponentSize(content->getWidth(), content->getHeight());
    }

    juce::BorderSize<int> getBorderThickness() const override { return {}; }
};

// The holder on settings (may be null). The input starts unmuted unless the settings hold the
// user's choice: JUCE's mute bar would push the page down, and the line input the instrument
// reads stays off until it is switched on.
inline std::unique_ptr<juce::StandalonePluginHolder> makeStandaloneHolder(juce::PropertySet* settings)
{
    auto holder = std::make_unique<juce::StandalonePluginHolder>(settings, false);
    if (settings == nullptr || !settings->containsKey("shouldMuteInput"))
        holder->getMuteInputValue().setValue(false);
    return holder;
}

// What the page's "audio" opens: the holder's device settings.
inline void showStandaloneAudioSettings()
{
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->showAudioSettingsDialog();
}
} // namespace talvek
