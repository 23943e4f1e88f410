// Fuzzes incoming MIDI through processBlock: any bytes as events at any offsets of blocks of any
// size, with keyboard play, root input, the transport and MIDI learn (armed, disarmed and cleared
// at random between blocks, on a clock that follows the rendered samples) in the mix, and the
// Launchpad on a stand-in device: any bytes played into its own input between blocks, the device
// pulled out and plugged back, its answer to programmer mode. The output stays finite.
#include "fuzz/ProcessorFuzz.h"
#include "support/FakeDeviceLayer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>

namespace
{
// A learn op between blocks: a target of every kind (a parameter by index, an action, a slot,
// text that names nothing), off, or clear.
void learnOp(TalvekProcessor& proc, FuzzedDataProvider& in)
{
    static const char* const ops[] = { "target", "target", "off", "clear" };
    const char* op = ops[in.ConsumeIntegralInRange(0, 3)];
    juce::String target;
    switch (in.ConsumeIntegralInRange(0, 3))
    {
    case 0: target = proc.targetString(in.ConsumeIntegralInRange(0, proc.paramList.size() - 1)); break;
    case 1: target = proc.targetString(talvek::actionBase + in.ConsumeIntegralInRange(0, talvek::numActions - 1)); break;
    case 2: target = "s:" + juce::String(in.ConsumeIntegralInRange(0, 8)); break;
    default: target = in.ConsumeRandomLengthString(12); break;
    }
    proc.learnEvent(op, target);
}

constexpr const char* launchpadName = "Launchpad Pro MK3 LPProMK3 MIDI";

// The stand-in's Launchpad (both directions, answering programmer mode), in place before the
// processor is made so that it outlives the processor's ports.
talvek::test::FakeDeviceLayer& standIn()
{
    static const juce::ScopedJuceInitialiser_GUI juce;
    static talvek::test::FakeDeviceLayer layer;
    static const talvek::ScopedDeviceLayer installed(layer);
    static const bool plugged = [] {
        layer.add({ launchpadName, {}, true, true, true });
        return true;
    }();
    (void) plugged;
    return layer;
}

// A Launchpad op between blocks: bytes into its input (often a whole SysEx of the device's
// header, else anything), or the device pulled out and plugged back under a new identifier.
void launchpadOp(talvek::test::FakeDeviceLayer& layer, FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 3))
    {
    case 0:
    case 1:
    {
        auto bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 64));
        if (!bytes.empty())
            layer.play(launchpadName, bytes);
        break;
    }
    case 2:
    {
        std::vector<uint8_t> bytes { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E };
        const auto body = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(0, 12));
        bytes.insert(bytes.end(), body.begin(), body.end());
        bytes.push_back(0xF7);
        layer.play(launchpadName, bytes);
        break;
    }
    default:
        layer.remove(launchpadName);
        layer.add({ launchpadName, {}, true, true, in.ConsumeBool() });
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& layer = standIn();
    auto& proc = talvek::fuzz::fuzzProcessor();
    FuzzedDataProvider in(data, size);
    // Every input starts with an empty map, nothing armed and the clock at 0, so it runs the
    // same alone or after others.
    static juce::int64 renderedSamples = 0;
    renderedSamples = 0;
    proc.msClock = [] { return juce::uint32(renderedSamples * 1000 / 48000); };
    for (auto& code : proc.mapState.midiMap)
        code.store(-1);
    // The Launchpad's ports closed and the scan due at once, so each input opens them afresh on
    // its first tick with the switch on: a tick with the switch off restarts the scan countdown.
    if (auto* p = proc.parameters.getParameter("launchpad"))
        p->setValueNotifyingHost(0.0f);
    proc.timerCallback();
    proc.lpPorts.closePorts();
    layer.takeLog();
    proc.learnEvent("off", {});
    for (const char* id : { "midiPlay", "rootIn", "launchpad", "clockMode" })
        if (auto* p = proc.parameters.getParameter(id))
            p->setValueNotifyingHost(in.ConsumeBool() ? 1.0f : 0.0f); // the raw values the processor reads follow only this

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 8 && in.remaining_bytes() > 0; ++b)
    {
        const int n = in.ConsumeIntegralInRange(1, 512);
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        midi.clear();
        for (int e = in.ConsumeIntegralInRange(0, 24); e > 0 && in.remaining_bytes() > 0; --e)
        {
            const auto bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange(1, 8));
            if (!bytes.empty())
                midi.addEvent(bytes.data(), int(bytes.size()), in.ConsumeIntegralInRange(0, n - 1));
        }
        if (in.ConsumeIntegralInRange(0, 3) == 0)
            learnOp(proc, in);
        if (in.ConsumeBool())
            launchpadOp(layer, in);
        proc.processBlock(buffer, midi);
        renderedSamples += n;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                if (!std::isfinite(buffer.getSample(c, i)))
                    std::abort();
        proc.timerCallback();
        layer.takeLog(); // what went to the device; an echoing one answers here
    }
    return 0;
}
