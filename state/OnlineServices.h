#pragma once
// The update check and the usage ping: decided once when an instance starts, run on threads of
// the library's service owner (state/ServiceThreads.h), kept in ping.json, silent in every
// failure. Everything outside comes in through the constructor (the folder, the addresses, the
// running version, the plug-in format and the clock), so a test runs the real thing on a
// temporary folder, a loopback server and a fixed time.

#include "state/ServiceThreads.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace talvek
{
// Where the services go. An empty address switches its service off: no site root, no update
// check; no ping address, no ping.
struct ServiceSettings
{
    juce::String siteRoot; // an update's download must lie under it; its "latest.json" is the manifest
    juce::String pingUrl;
    juce::String manifestUrl() const { return siteRoot.isEmpty() ? juce::String() : siteRoot + "latest.json"; }
};

class OnlineServices
{
public:
    struct Config
    {
        juce::File dataFolder;
        ServiceSettings settings;
        juce::String version; // the running version, "0.2.1"
        juce::String format;  // the ping's "f": "vst3", "lv2" or "app"
        std::function<juce::int64()> now; // milliseconds since 1970
    };
    explicit OnlineServices(Config config);

    // Which threads start() launched.
    struct Started
    {
        bool update = false, ping = false;
    };

    // Reads the switch and the stored manifest from ping.json, going nowhere.
    void readStored();

    // Reads ping.json again and starts what is due. A service starts only once its own time
    // stamp is written ("updTry", "lastTry"), so a file that cannot be written never lets a
    // service go online at every start. Call once.
    Started start();

    // The switch as the file held it at the last read.
    bool servicesOff() const noexcept { return off; }
    // The newer version on offer ({v, url, note}) or void: at start() from the stored manifest,
    // then from a finished check.
    const juce::var& updateInfo() const noexcept { return info; }

    // Takes a finished check's manifest from the file: true when it did (the info may still be
    // void). Cheap when nothing finished: one atomic exchange.
    bool pickUpUpdate();

    // Waits until the threads started here have ended (at most timeoutMs); true when they have.
    bool waitForThreads(int timeoutMs) const;

private:
    Config config;
    bool off = false;
    juce::var info;
    // Shared with the check's thread, which may outlive this object.
    std::shared_ptr<std::atomic<bool>> updateReady = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::shared_ptr<ServiceJob>> jobs;
};

// The usage ping's body: {"e": kind, "v": version, "f": format, "os": "linux"}, multi-line JSON.
juce::String pingBody(const juce::String& kind, const juce::String& version, const juce::String& format);
} // namespace talvek
