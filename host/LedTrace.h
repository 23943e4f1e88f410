#pragma once
// talvek-host render --leds: what the Launchpad would show, a JSON line per block that sent it
// LEDs, decoded from the bytes that went to it (its own output, or the host's MIDI output when the
// frames take that way), never from what the processor remembers sending.

#include "midi/LaunchpadDeviceLeds.h"
#include "state/FileWrite.h"
#include "support/FakeDeviceLayer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class LedTrace
{
public:
    // 0, or 1 with a message when the file cannot be written.
    int open(const juce::File& file);

    // What one collection of the stand-in's log sent to a Launchpad's main port (sample: the
    // start of the block that sent it, or the end of the block the ticks followed).
    void device(juce::int64 sample, const std::vector<talvek::test::FakeDeviceLayer::Entry>& entries);
    // A block's frame in the host's output: its last frameMessages events at position 0 (the
    // frame goes there after the block's own messages).
    void host(juce::int64 sample, const juce::MidiBuffer& out, int frameMessages);

    // Writes the file; false with a message when it cannot.
    bool commit();

    // One line: {"sample", "via", "mode", "sent", "leds"}.
    static juce::String line(juce::int64 sample, const char* via, int sent, const talvek::lp::DeviceLeds& shown);

private:
    talvek::lp::DeviceLeds shown; // one device, whichever way its bytes came
    std::unique_ptr<talvek::FileReplacement> file;
    juce::File path;
};
