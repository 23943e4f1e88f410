// One render-script event applied to the processor between blocks: shared by the commands that
// play a script (render, view).
#include "host/ScriptApply.h"

#include "host/HostedParams.h"
#include "processor/TalvekProcessor.h"

#include <iostream>

namespace
{
juce::RangedAudioParameter* inProcessParameter(juce::AudioProcessor& p, const juce::String& id)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

// A parameter by its in-process id. A plain value becomes normalised through the in-process
// parameter's own range, so a bundle is set to exactly the value the in-process processor would be.
bool setParameter(juce::AudioProcessor& p, TalvekProcessor& inProcess, const ScriptEvent& e)
{
    auto* ranged = inProcessParameter(inProcess, e.id);
    juce::AudioProcessorParameter* param = &p == &inProcess ? ranged : hostedParameter(p, e.id);
    if (ranged == nullptr || param == nullptr)
        return false;
    const float norm = e.normalised ? float(e.value) : ranged->convertTo0to1(float(e.value));
    param->beginChangeGesture();
    param->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, norm));
    param->endChangeGesture();
    return true;
}

} // namespace

// Applies one event; false with a message for one the processor cannot take.
// inProcess is the instance itself or, for a bundle, the in-process processor beside it; own is
// null for a bundle.
bool applyScriptEvent(const char* command, juce::AudioProcessor& p, TalvekProcessor& inProcess, TalvekProcessor* own,
                      ScriptedPlayHead* head, const ScriptEvent& e, juce::MidiBuffer& midi, juce::int64 blockStart)
{
    switch (e.kind)
    {
    case ScriptEvent::param:
        if (!setParameter(p, inProcess, e))
        {
            std::cerr << command << ": no parameter '" << e.id << "' that takes this value\n";
            return false;
        }
        return true;
    case ScriptEvent::midi: midi.addEvent(e.message, int(e.at - blockStart)); return true;
    case ScriptEvent::transport:
        if (head != nullptr)
            head->setPlaying(e.flag);
        else if (own != nullptr)
            own->sequencer.requestPlay(e.flag);
        return true;
    case ScriptEvent::tempo:
        if (head != nullptr && head->hasTempo())
            head->setTempo(e.value);
        else if (own != nullptr)
            own->internalBpm = float(juce::jlimit(20.0, 300.0, e.value));
        return true;
    case ScriptEvent::locate:
        if (head != nullptr)
            head->locate(e.value);
        return true;
    case ScriptEvent::view: return true;   // the view command prints it; nothing changes
    case ScriptEvent::plugging: // the render's stand-in devices take these (host/RenderDevices.h)
    case ScriptEvent::lp: return true;
    default: break;
    }
    if (own == nullptr)
    {
        std::cerr << command << ": actions, slots, pads, page actions and MIDI learn need the in-process processor\n";
        return false;
    }
    switch (e.kind)
    {
    case ScriptEvent::action: own->doAction(e.number); break;
    case ScriptEvent::slot:
        if (e.mode >= 0 && e.mode <= 3)
            own->doSlot(e.number, TalvekProcessor::SlotMode(e.mode));
        break;
    case ScriptEvent::pad:
        own->pageMomentary[size_t(e.number)] = e.flag;
        break;
    case ScriptEvent::page: own->handleAction(e.payload); break;
    case ScriptEvent::learn: own->learnEvent(e.id, e.payload.toString()); break;
    default: break;
    }
    return true;
}

