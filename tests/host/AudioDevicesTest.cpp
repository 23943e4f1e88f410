// The audio devices the standalone app offers: its device manager is JUCE's, built into the
// library with the app, so the types listed here are the ones in the app's audio settings. JACK
// is checked against a private JACK server on the dummy driver (no sound card needed).
#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace
{
juce::AudioIODeviceType* typeNamed(juce::AudioDeviceManager& manager, const juce::String& name)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;
    return nullptr;
}

// jackd on the dummy driver under a server name of this process alone, which JACK clients of
// this process (JUCE's device type) then connect to. Ended with SIGTERM, so that it removes its
// shared-memory files.
class DummyJackServer
{
public:
    DummyJackServer()
    {
        setenv("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        const char* argv[] = { "jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256", nullptr };
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        started = posix_spawnp(&pid, "jackd", &quiet, nullptr, const_cast<char* const*>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&quiet);
    }
    ~DummyJackServer()
    {
        if (started)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        unsetenv("JACK_DEFAULT_SERVER");
    }
    DummyJackServer(const DummyJackServer&) = delete;
    DummyJackServer& operator=(const DummyJackServer&) = delete;

    const juce::String name = "talvek-test-" + juce::Uuid().toString();
    bool started = false;

private:
    pid_t pid = 0;
};

struct CountingCallback final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* out, int outs, int n,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < outs; ++c)
            juce::FloatVectorOperations::clear(out[c], n);
        blocks += 1;
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
    std::atomic<int> blocks { 0 };
};
} // namespace

TEST(AudioDevices, JackIsOfferedBesideAlsa)
{
    juce::AudioDeviceManager manager;
    EXPECT_NE(typeNamed(manager, "ALSA"), nullptr);
    EXPECT_NE(typeNamed(manager, "JACK"), nullptr) << "the library is built without JUCE_JACK";
}

TEST(AudioDevices, JackServerIsListedAndPlays)
{
    DummyJackServer server;
    ASSERT_TRUE(server.started) << "jackd is not installed (scripts/deps.sh)";
    juce::AudioDeviceManager manager;
    auto* jack = typeNamed(manager, "JACK");
    ASSERT_NE(jack, nullptr);

    // The server takes a moment to accept clients (seconds on a loaded machine: the waits end as
    // soon as it answers); the dummy driver's ports belong to "system", and it registers them one
    // at a time, so the wait is for both playback ports.
    juce::StringArray outputs;
    std::unique_ptr<juce::AudioIODevice> device;
    for (int tries = 0; tries < 400; ++tries)
    {
        juce::Thread::sleep(50);
        jack->scanForDevices();
        outputs = jack->getDeviceNames(false);
        if (!outputs.contains("system"))
            continue;
        device.reset(jack->createDevice("system", "system"));
        if (device != nullptr && device->getOutputChannelNames().size() >= 2)
            break;
    }
    ASSERT_TRUE(outputs.contains("system")) << "JACK lists: " << outputs.joinIntoString(", ").toStdString();
    EXPECT_TRUE(jack->getDeviceNames(true).contains("system"));

    // Opened as the app opens it: stereo out, the server's rate, blocks coming.
    ASSERT_NE(device, nullptr);
    ASSERT_GE(device->getOutputChannelNames().size(), 2) << "the dummy server's playback ports";
    juce::BigInteger none, stereo;
    stereo.setRange(0, 2, true);
    ASSERT_EQ(device->open(none, stereo, 48000.0, 256), juce::String()) << "JACK device did not open";
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    CountingCallback callback;
    device->start(&callback);
    for (int waited = 0; waited < 500 && callback.blocks.load() < 10; ++waited)
        juce::Thread::sleep(20);
    device->stop();
    device->close();
    EXPECT_GE(callback.blocks.load(), 10);
}
