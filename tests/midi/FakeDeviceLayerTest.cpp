// The stand-in for the machine's MIDI devices that the port and Launchpad tests run on: it must
// behave as the system's layer does where the processor can tell (identifiers, failed opens,
// vanished devices, input on another thread, none after stop) and record what was sent.
#include "support/FakeDeviceLayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace talvek;
using talvek::test::FakeDeviceLayer;
using Entry = FakeDeviceLayer::Entry;

namespace
{
// Builds a buffer from pairs of raw message bytes and sample position. MidiBuffer copies the bytes
// and keeps its events ordered by position, so messages should be listed in that order if a test
// compares them by index.
juce::MidiBuffer buffer(std::initializer_list<std::pair<std::vector<juce::uint8>, int>> messages)
{
    juce::MidiBuffer b;
    for (const auto& [bytes, position] : messages)
        b.addEvent(bytes.data(), int(bytes.size()), position);
    return b;
}

// Joins name and identifier into one string per device, so a single comparison checks both of them
// and the order of the list.
juce::StringArray names(const std::vector<MidiPortInfo>& list)
{
    juce::StringArray out;
    for (const auto& d : list)
        out.add(d.name + "=" + d.identifier);
    return out;
}

// Records what arrives and on which thread.
struct Recorder final : juce::MidiInputCallback
{
    // Guards got, which the callback fills on another thread while a test may be polling count().
    std::mutex m;
    std::vector<std::vector<juce::uint8>> got;
    // Set but never cleared, so a single callback on the message thread is enough to show.
    std::atomic<bool> onMessageThread { false };

    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& msg) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            onMessageThread = true;
        const std::lock_guard g(m);
        got.emplace_back(msg.getRawData(), msg.getRawData() + msg.getRawDataSize());
    }
    size_t count()
    {
        const std::lock_guard g(m);
        return got.size();
    }
};
} // namespace

TEST(FakeDeviceLayer, DevicesComeAndGoUnderGivenAndFreshIdentifiers)
{
    FakeDeviceLayer fake;
    EXPECT_EQ(fake.add({ "A", "", true, false }), "fake-0");
    EXPECT_EQ(fake.add({ "B", "20:0", false, true }), "20:0");
    EXPECT_EQ(fake.add({ "C", "fake-3", true, true }), "fake-3");
    // D asks for no identifier, and C already holds fake-3 by request, so D must get the next one.
    // Its remaining fields are left at their defaults, which make it an output but not an input,
    // as the two lists below show.
    EXPECT_EQ(fake.add({ "D" }), "fake-4") << "a fresh identifier never takes one in use";
    EXPECT_EQ(names(fake.outputs()), juce::StringArray({ "A=fake-0", "C=fake-3", "D=fake-4" }));
    EXPECT_EQ(names(fake.inputs()), juce::StringArray({ "B=20:0", "C=fake-3" }));
    EXPECT_TRUE(fake.remove("A"));
    EXPECT_FALSE(fake.remove("A"));
    // An identifier comes back, for another device, as ALSA's can.
    fake.add({ "E", "fake-0" });
    // E comes last although it has the lowest identifier: the list follows the order in which
    // devices were added.
    EXPECT_EQ(names(fake.outputs()), juce::StringArray({ "C=fake-3", "D=fake-4", "E=fake-0" }));
    EXPECT_EQ(fake.wrongThreadCalls(), 0);
}

TEST(FakeDeviceLayer, RecordsEverySendWithItsKindTimeAndBytesBetweenOpenAndClose)
{
    FakeDeviceLayer fake;
    const auto id = fake.add({ "LP", "", true, false });
    auto out = fake.openOutput(id);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->info(), (MidiPortInfo { "LP", id }));
    EXPECT_TRUE(out->sendNow(buffer({ { { 0x90, 60, 100 }, 0 }, { { 0xB0, 1, 2 }, 3 } })));
    EXPECT_TRUE(out->sendTimed(buffer({ { { 0x80, 60, 0 }, 48 } }), 100.0, 48000.0));
    // Destroying the port is what closes it, so this has to come before the log is taken for the
    // close entry to be in it.
    out.reset();
    const auto log = fake.takeLog();
    // One entry per message, not per send: open, two from sendNow, one from sendTimed, close.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].kind, Entry::open);
    EXPECT_TRUE(log[0].output);
    EXPECT_EQ(log[1].kind, Entry::now);
    EXPECT_EQ(log[1].bytes, (std::vector<juce::uint8> { 0x90, 60, 100 }));
    EXPECT_EQ(log[2].position, 3);
    EXPECT_EQ(log[3].kind, Entry::timed);
    // Position 48 at 48000 Hz is 1 ms, added to the start time of 100 ms.
    EXPECT_DOUBLE_EQ(log[3].dueMs, 101.0);
    EXPECT_EQ(log[3].device, "LP");
    EXPECT_EQ(log[4].kind, Entry::close);
    // Taking the log also empties it.
    EXPECT_TRUE(fake.takeLog().empty());
    EXPECT_EQ(fake.wrongThreadCalls(), 0);
}

TEST(FakeDeviceLayer, AFullQueueRefusesTheWholeBuffer)
{
    FakeDeviceLayer fake;
    auto out = fake.openOutput(fake.add({ "LP" }));
    juce::MidiBuffer frame;
    for (int i = 0; i < 100; ++i)
        frame.addEvent(juce::MidiMessage::noteOn(1, i, juce::uint8(5)), 0);
    int sent = 0;
    // Nothing drains the queue on purpose here, so the loop relies on sendNow returning false once
    // a frame no longer fits.
    while (out->sendNow(frame))
        ++sent;
    out.reset();
    const auto log = fake.takeLog();
    // The 2 stands for open and close, and each accepted frame adds its 100 notes. With 3 accepted
    // frames the log has 302 entries; any other remainder means that a frame was split.
    EXPECT_EQ(log.size(), size_t(2 + 100 * sent)) << "part of a refused frame was recorded";
}

TEST(FakeDeviceLayer, AnUnpluggedDeviceKeepsWhatWasSentAndSwallowsTheRest)
{
    FakeDeviceLayer fake;
    auto out = fake.openOutput(fake.add({ "LP" }));
    out->sendTimed(buffer({ { { 0x90, 1, 1 }, 0 } }), 1.0e6, 1000.0); // still waiting when it goes
    EXPECT_TRUE(fake.remove("LP"));
    EXPECT_FALSE(out->alive());
    // The send reports success, but its note must not appear in the log below.
    EXPECT_TRUE(out->sendNow(buffer({ { { 0x90, 2, 1 }, 0 } }))) << "a vanished device blocks nothing";
    EXPECT_EQ(fake.openOutput("fake-0"), nullptr);
    out.reset();
    const auto log = fake.takeLog();
    // Open, the timed note sent before the removal, and close. The port can still be closed after
    // its device has gone.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].bytes, (std::vector<juce::uint8> { 0x90, 1, 1 }));
    EXPECT_EQ(log[2].kind, Entry::close);
}

TEST(FakeDeviceLayer, AFailedOpenFailsOnceForEitherDirection)
{
    FakeDeviceLayer fake;
    Recorder rec;
    // The last flag makes the first open fail. It is used up by that one attempt, so the second
    // open of the same device succeeds.
    const auto id = fake.add({ "LP", "", true, true, false, true });
    EXPECT_EQ(fake.openOutput(id), nullptr);
    auto out = fake.openOutput(id);
    EXPECT_NE(out, nullptr);
    // Asks for another failure by device name, and this time the input takes it, although the
    // output of the same device is open.
    fake.failNextOpen("LP");
    EXPECT_EQ(fake.openInput(id, rec), nullptr);
    auto in = fake.openInput(id, rec);
    EXPECT_NE(in, nullptr);
    EXPECT_EQ(fake.openOutput("no-such-id"), nullptr);
    out.reset();
    in.reset();
    // Releasing both ports brings the count back to zero, so the failed opens left nothing behind
    // in it.
    EXPECT_EQ(fake.openPorts(), 0);
}

TEST(FakeDeviceLayer, InputArrivesOnItsOwnThreadOnlyWhileStarted)
{
    FakeDeviceLayer fake;
    Recorder rec;
    const auto id = fake.add({ "LP", "", false, true });
    auto in = fake.openInput(id, rec);
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(fake.play("LP", { 0x90, 11, 127 })) << "not started";
    in->start();
    EXPECT_TRUE(fake.play("LP", { 0x90, 11, 127 }));
    EXPECT_EQ(rec.count(), 1u) << "play returns once the callback has run";
    EXPECT_FALSE(rec.onMessageThread.load());
    // got is read here without its lock, which relies on play having returned only after the
    // callback finished.
    EXPECT_EQ(rec.got[0], (std::vector<juce::uint8> { 0x90, 11, 127 }));
    in->stop();
    EXPECT_FALSE(fake.play("LP", { 0x90, 12, 127 }));
    // Started again first, so that the refusal below comes from the removal and not from the
    // earlier stop.
    in->start();
    EXPECT_TRUE(fake.remove("LP"));
    EXPECT_FALSE(fake.play("LP", { 0x90, 13, 127 })) << "an unplugged device plays nothing";
    EXPECT_EQ(rec.count(), 1u);
    in.reset();
}

TEST(FakeDeviceLayer, NoCallbackAfterStopReturns)
{
    FakeDeviceLayer fake;
    Recorder rec;
    auto in = fake.openInput(fake.add({ "LP", "", false, true }), rec);
    in->start();
    std::atomic<bool> quit { false };
    std::thread player([&] {
        while (!quit)
            fake.play("LP", { 0xB0, 1, 1 });
    });
    // Waits until messages are flowing, so that stop is called while the other thread is busy
    // playing.
    while (rec.count() < 50)
        std::this_thread::yield();
    in->stop();
    // Taken straight after stop returns. The player keeps calling play during the yields below, so
    // a late callback would raise the count above this value.
    const size_t atStop = rec.count();
    for (int i = 0; i < 50; ++i)
        std::this_thread::yield();
    // The flag must be set before the join, since the player loops until it sees it. The join then
    // ends all use of fake and rec by that thread before they are destroyed.
    quit = true;
    player.join();
    EXPECT_EQ(rec.count(), atStop);
    in.reset();
}

TEST(FakeDeviceLayer, AnEchoingDeviceAnswersProgrammerModeWithTheLayoutReport)
{
    for (const bool echo : { true, false })
    {
        FakeDeviceLayer fake;
        Recorder rec;
        const auto id = fake.add({ "LP", "", true, true, echo });
        auto out = fake.openOutput(id);
        auto in = fake.openInput(id, rec);
        in->start();
        juce::MidiBuffer b;
        // An ordinary note goes first, to show that sending as such brings no answer even from an
        // echoing device.
        b.addEvent(juce::MidiMessage::noteOn(1, 11, juce::uint8(5)), 0);
        out->sendNow(b);
        EXPECT_EQ(fake.takeLog().size(), 3u); // two opens and the note
        EXPECT_EQ(rec.count(), 0u) << "only the mode switch is answered";
        out->sendNow(buffer({ { FakeDeviceLayer::programmerMode(), 0 } }));
        fake.takeLog();
        ASSERT_EQ(rec.count(), echo ? 1u : 0u);
        if (echo)
        {
            // The recorder stores the raw data, so the comparison includes the 0xF0 and 0xF7 that
            // frame a system exclusive message.
            EXPECT_EQ(rec.got[0], (std::vector<juce::uint8> { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 }));
        }
        out.reset();
        in.reset();
        EXPECT_EQ(fake.wrongThreadCalls(), 0);
    }
}

TEST(FakeDeviceLayer, CountsListingAndOpeningOffTheMessageThread)
{
    FakeDeviceLayer fake;
    fake.add({ "LP" });
    // The thread is joined at once, so the call has been counted before the number is read. The
    // same counter is expected to stay at zero in the tests that list and open from their own
    // thread.
    std::thread([&] { fake.outputs(); }).join();
    EXPECT_EQ(fake.wrongThreadCalls(), 1);
}
