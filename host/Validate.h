#pragma once
// The checks of talvek-host validate, each on fresh instances from a factory, so that they run
// the same on the in-process processor and on a built VST3 or LV2 bundle. Work that a host does
// on its message thread (creating, preparing, destroying, state, texts, the editor) is done
// there; audio runs on the calling thread or on threads of the check's own.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace validate
{
using Factory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

struct Result
{
    enum Outcome
    {
        pass,
        fail,
        skip
    };
    juce::String name;
    Outcome outcome = fail;
    juce::String detail;
};

struct Options
{
    juce::uint32 seed = 1;
    int openCloseCount = 8;
    double secondsPerBlockSize = 0.1;
    // The editor check needs a display and a message loop running on another thread than the
    // checks.
    bool editor = true;
    // How long a bundle's editor may take, once shown, to start its web view's child program.
    int viewChildSeconds = 15;
    double threadSeconds = 1.0;
};

Result openClose(const Factory& make, const Options& o);
Result processing(const Factory& make, const Options& o, double sampleRate);
Result stateRoundTrip(const Factory& make, const Options& o, bool randomised);
Result parameterText(const Factory& make, const Options& o);
Result editorWhileAudio(const Factory& make, const Options& o);
Result parametersFromThread(const Factory& make, const Options& o);

// Every check in order; report sees each result as it comes. True when none failed.
bool runAll(const Factory& make, const Options& o, const std::function<void(const Result&)>& report);

// One line: "PASS name: detail".
juce::String format(const Result& r);
} // namespace validate
