#pragma once
// The scripted host of talvek-host render: a JSON timeline of what a host and a player do to the
// plug-in (its play head, transport, parameter moves, engine actions, slot commands, pads and
// incoming MIDI, MIDI learn), each at a sample time, and the play head that follows it.

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/DeviceScript.h"
#include "host/Seed.h"

#include <optional>
#include <vector>

struct ScriptEvent
{
    enum Kind
    {
        param,     // id, value (plain) or normalised
        action,    // number: EngineAction
        slot,      // number: slot, mode: SlotMode
        transport, // flag: playing
        tempo,     // value: BPM (the play head's, else the internal clock's)
        locate,    // value: quarter notes (the play head jumps there)
        pad,       // number: momentary pad 0..5, flag: down
        midi,      // message
        page,      // payload: a page action object, handed whole to handleAction
        learn,     // id: the learn op ("target", "off", "clear"), payload: the target text
        view,      // the view command prints the engine view here; others ignore it
        plugging,  // flag: plugged in (device) or pulled out (device.name); render only
        lp         // message: arrives on the Launchpad's own input; render only
    };
    juce::int64 at = 0; // sample time
    Kind kind = param;
    juce::String id;
    double value = 0.0;
    bool normalised = false;
    bool flag = false;
    int number = 0, mode = 0;
    juce::MidiMessage message;
    juce::var payload;
    ScriptDevice device;
};

// What the play head reports; absent entirely means no play head (as in the standalone app).
struct PlayHeadSetup
{
    bool present = false;
    std::optional<double> bpm; // none: the head gives no tempo
    bool givesPpq = true;      // false: only the time in samples, as JUCE's LV2 wrapper
    bool givesSamples = true;
    bool playing = true;
    double position = 0.0; // quarter notes at sample 0
};

struct RenderScript
{
    PlayHeadSetup head;
    std::optional<juce::uint32> seed;
    std::vector<KnobSetting> knobs; // generator knobs, set with the seed (seedProcessor)
    std::vector<ScriptEvent> events; // in time order
    std::optional<std::vector<ScriptDevice>> devices; // stand-in devices from sample 0
};

// Parses the script text; false with a message in error when it is not valid. Times are "at"
// (seconds) or "sample" (samples) at the given sample rate.
bool parseRenderScript(const juce::String& text, double sampleRate, RenderScript& out, juce::String& error);

// Reads and parses a script file; on failure says why on standard error, after the command's
// name, and returns false.
bool readRenderScriptFile(const juce::File& file, double sampleRate, RenderScript& out, const char* command);

// A host transport that follows the script: the position advances while playing, a tempo change
// keeps the position continuous, a locate jumps.
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    ScriptedPlayHead(const PlayHeadSetup& setup, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;

    void advance(int numSamples);
    void setPlaying(bool on) { setup.playing = on; }
    void setTempo(double bpm);
    void locate(double ppq);
    bool hasTempo() const { return setup.bpm.has_value(); }

private:
    double quarters() const;

    PlayHeadSetup setup;
    double sampleRate;
    double anchorPpq = 0.0;
    juce::int64 anchorSamples = 0, hostSamples = 0;
};

// The help text's description of the script format.
extern const char* const renderScriptHelp;
