// The port settings as the page changes them, one at a time. Names go under portNamesLock, the
// channels and the slide controller are atomics the audio thread reads, and the input lists
// change under inFilterLock. A changed name restarts the port scan so that the next timer tick
// routes to it; a changed channel asks for an all-notes-off, since notes already sent on the
// old channel would otherwise never end.

#include "processor/TalvekProcessor.h"

#include <atomic>

namespace
{
void rescanSoon(juce::int32& countdown) noexcept
{
    std::atomic_ref<juce::int32>(countdown).exchange(60);
}
} // namespace

void TalvekProcessor::setClockPort(const juce::String& name)
{
    {
        const juce::ScopedLock lock(portSettings.portNamesLock);
        portSettings.clockPortName = talvek::clockPortOrAuto(name);
    }
    rescanSoon(portReopenCountdown);
}

void TalvekProcessor::setVoicePort(int voice, const juce::String& name)
{
    if (voice >= 0 && voice < talvek::numVoicePorts)
    {
        const juce::ScopedLock lock(portSettings.portNamesLock);
        portSettings.voicePortNames[size_t(voice)] = name;
    }
    rescanSoon(portReopenCountdown);
}

void TalvekProcessor::setVoiceChannel(int voice, int channel)
{
    if (voice >= 0 && voice < talvek::numVoicePorts)
        talvek::storeShared(portSettings.voiceChannels[size_t(voice)], talvek::clampVoiceChannel(channel));
    panicRequest = true;
}

void TalvekProcessor::setSlideCc(int cc)
{
    talvek::storeShared(portSettings.slideCc, talvek::clampSlideCc(cc));
}

void TalvekProcessor::setInputFilter(const juce::String& name, int mask)
{
    // Besides the message thread and state loads only the app's input filter takes this lock,
    // on the MIDI input thread and never the audio thread, so the lists may grow while it is held.
    const juce::SpinLock::ScopedLockType lock(portSettings.inFilterLock);
    talvek::setInputMask(portSettings.inputNames, portSettings.inputMasks, name, mask);
}
