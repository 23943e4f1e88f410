#pragma once
// An editor on a recording page, with the host's side seen through a processor listener: what
// the page was sent, what the host was told, and what the desktop was asked to open.

#include "editor/RecordingEmitter.h"
#include "editor/RecordingLauncher.h"
#include "editor/TalvekEditor.h"
#include "processor/TalvekProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editortest
{
// What a host records of the processor: parameter changes and gestures, by parameter index.
struct HostLog final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int i, float v) override
    {
        changes.push_back({ i, v });
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int i) override
    {
        gestures.push_back("begin " + std::to_string(i));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int i) override
    {
        gestures.push_back("end " + std::to_string(i));
    }
    struct Change
    {
        int index;
        float value;
    };
    std::vector<Change> changes;
    std::vector<std::string> gestures;
};

// A wrapper stores the value and tells the parameter's listeners, without a gesture.
inline void hostSets(juce::AudioProcessorParameter& p, float normalised)
{
    p.setValue(normalised);
    p.sendValueChangedMessageToListeners(normalised);
}

inline juce::var obj(std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    juce::DynamicObject::Ptr o(new juce::DynamicObject());
    for (const auto& [k, v] : entries)
        o->setProperty(k, v);
    return juce::var(o.get());
}

struct EditorRig
{
    explicit EditorRig(bool standalone = false, bool shown = true, bool loaded = true) : page(shown, loaded)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                : juce::AudioProcessor::wrapperType_Undefined);
        proc = std::make_unique<TalvekProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        proc->stopTimer();
        proc->addListener(&host);
        makeEditor();
    }
    ~EditorRig()
    {
        editor.reset();
        proc->removeListener(&host);
    }

    void makeEditor()
    {
        editor.reset(); // one editor on the page at a time
        editor = std::make_unique<TalvekEditor>(*proc, page);
        auto recorder = std::make_unique<talvek::RecordingLauncher>();
        desktop = recorder.get();
        editor->setLauncher(std::move(recorder));
    }

    juce::RangedAudioParameter& param(const juce::String& id)
    {
        auto* p = proc->parameters.getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }
    float plain(const juce::String& id) { return param(id).convertFrom0to1(param(id).getValue()); }

    // Names of the events sent since the last call.
    std::vector<std::string> sentNames()
    {
        std::vector<std::string> names;
        for (size_t i = seen; i < page.events.size(); ++i)
            names.push_back(page.events[i].name.toStdString());
        seen = page.events.size();
        return names;
    }
    void tick() { editor->timerCallback(); }

    HostLog host;
    talvek::RecordingEmitter page;
    std::unique_ptr<TalvekProcessor> proc;
    std::unique_ptr<TalvekEditor> editor;
    talvek::RecordingLauncher* desktop = nullptr;
    size_t seen = 0;
};
} // namespace editortest
