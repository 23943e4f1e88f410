#pragma once
// A standalone processor with hardware ports on the device stand-in: ports installed under the
// port lock as the port manager installs them, blocks rendered with the stand-in's clock at the
// block start (as talvek-host renders), and every timed send kept with its port, absolute sample
// and due time.

#include "support/BlockHarness.h"
#include "support/FakeDeviceLayer.h"
#include "support/Fixtures.h"
#include "support/PortInstall.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace talvek::test
{
struct PortSend
{
    juce::String port;
    juce::int64 block = 0; // index of the block that sent it
    juce::int64 time = 0;  // absolute sample: the block's start + its position
    int position = 0;
    double dueMs = 0.0;
    std::vector<juce::uint8> bytes;

    int status() const { return bytes.empty() ? 0 : bytes[0]; }
};

struct PortRig
{
    static constexpr const char* mainName = "Main Synth";

    FakeDeviceLayer fake;
    ScopedDeviceLayer scoped { fake };
    std::unique_ptr<TalvekProcessor> procPtr = make();
    TalvekProcessor& proc = *procPtr;
    BlockHarness h;
    std::vector<PortSend> sent;
    juce::int64 blocks = 0;

    explicit PortRig(double sampleRate = 48000.0) : h(proc, sampleRate) { h.useHead(false); }

    static std::unique_ptr<TalvekProcessor> make()
    {
        const ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
        return std::make_unique<TalvekProcessor>();
    }

    // Opens the main port (unless withMain is false) and the extra ports by name, and installs
    // them with the voices' places (-2 no port, -1 main, 0..3 extra), as a scan does.
    void install(std::vector<juce::String> extras, std::array<int32_t, 4> places, bool withMain = true)
    {
        installPorts(proc, fake, withMain ? juce::String(mainName) : juce::String(), extras, places);
    }

    // Moves the voices as a scan does after a routing change: new places, and the panic asked for.
    void reroute(std::array<int32_t, 4> places)
    {
        {
            const juce::SpinLock::ScopedLockType lock(proc.ports.portLock);
            proc.ports.voicePortIndex = places;
        }
        proc.panicRequest = true;
    }

    // One block of n samples; busy holds the port lock through it, as a scan swapping ports does.
    // While draining is off the ports' queues are not emptied, as a device's sending thread that
    // falls behind.
    bool draining = true;
    void block(int n, bool busy = false)
    {
        fake.setNowMs(double(h.now) * 1000.0 / h.sr);
        const juce::int64 start = h.now;
        if (busy)
            proc.ports.portLock.enter();
        h.processOne(n);
        if (busy)
            proc.ports.portLock.exit();
        if (!draining)
        {
            ++blocks;
            return;
        }
        for (auto& e : fake.takeLog())
            if (e.kind == FakeDeviceLayer::Entry::timed)
                sent.push_back({ e.device, blocks, start + e.position, e.position, e.dueMs, std::move(e.bytes) });
        ++blocks;
    }

    void runFor(juce::int64 samples, int n)
    {
        const juce::int64 until = h.now + samples;
        while (h.now < until)
            block(int(std::min<juce::int64>(n, until - h.now)));
    }

    // A note (or controller) put straight into the note-out queue at an absolute sample time.
    void queue(juce::int64 time, int channel, int number, int value, bool controller = false)
    {
        proc.midiOut.noteQueue().push(
            { time, juce::uint8(channel), juce::uint8(number), juce::uint8(value), juce::uint8(controller ? 1 : 0) });
    }

    std::vector<PortSend> on(const juce::String& port, int status = -1) const
    {
        std::vector<PortSend> r;
        for (const auto& s : sent)
            if (s.port == port && (status < 0 || s.status() == status))
                r.push_back(s);
        return r;
    }
    std::vector<juce::int64> timesOf(const juce::String& port, int status) const
    {
        std::vector<juce::int64> r;
        for (const auto& s : on(port, status))
            r.push_back(s.time);
        return r;
    }
};

// The messages of an all-notes-off: controller 123 value 0 on channels 1 to 16.
inline std::vector<std::vector<juce::uint8>> panicBytes()
{
    std::vector<std::vector<juce::uint8>> r;
    for (int ch = 0; ch < 16; ++ch)
        r.push_back({ juce::uint8(0xB0 + ch), 123, 0 });
    return r;
}
} // namespace talvek::test
