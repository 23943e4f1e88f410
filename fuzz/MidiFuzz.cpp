// Fuzzes incoming MIDI through processBlock: any bytes as events at any offsets of blocks of any
// size, with keyboard play, root input and the transport in the mix. The output stays finite.
#include "fuzz/ProcessorFuzz.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& proc = talvek::fuzz::fuzzProcessor();
    FuzzedDataProvider in(data, size);
    for (const char* id : { "midiPlay", "rootIn", "launchpad", "clockMode" })
        if (auto* p = proc.parameters.getParameter(id))
            p->setValue(in.ConsumeBool() ? 1.0f : 0.0f);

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
        proc.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                if (!std::isfinite(buffer.getSample(c, i)))
                    std::abort();
        proc.timerCallback();
    }
    return 0;
}
