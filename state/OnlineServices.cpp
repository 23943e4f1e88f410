/*
 * Decides at start which requests are due and hands each to its own thread, with ping.json
 * carrying the state from one run to the next. start() stamps an attempt before launching it, and
 * the thread writes its result back to the same file. A finished update check also raises a shared
 * atomic flag, which pickUpUpdate() clears before it turns the stored manifest into the offer. The
 * threads work on copies and on that shared flag, so they don't need this object to stay alive.
 */
#include "state/OnlineServices.h"

#include "state/JsonText.h"
#include "state/PingFile.h"
#include "state/ServiceHttp.h"
#include "state/ServiceSchedule.h"
#include "state/UpdateInfo.h"
#include "state/VarRead.h"

#include <chrono>

namespace talvek
{
namespace
{
// The check's thread: the manifest, when it names a version, is stored whole for the next
// pickup (the offer is decided there, against the running version and the site root).
void checkForUpdate(ServiceJob& job, const juce::File& dataFolder, const juce::String& manifestUrl,
                    const std::shared_ptr<std::atomic<bool>>& ready)
{
    const HttpReply reply = httpGet(manifestUrl, job);
    if (!reply.succeeded())
        return;
    const juce::var manifest = parseJson(reply.text);
    const juce::var version = manifest.getProperty("version", {});
    if (!isJsonObject(manifest) || !version.isString() || version.toString().isEmpty() || job.isCancelled())
        return;
    // The flag is raised only after the file holds the manifest, because pickUpUpdate() reads it
    // from there.
    if (PingFile(dataFolder).set({ { "latest", manifest } }))
        ready->store(true);
}

struct PingTask
{
    juce::File dataFolder;
    juce::String url, version, format;
    PingKind kind;
    juce::int64 launchedAt;
};

// The ping's thread: a first count is followed by the week's at once; the file keeps a delivery
// only when every send of it was answered with a 2xx status.
void sendPing(ServiceJob& job, const PingTask& t)
{
    const auto send = [&](PingKind kind) {
        return httpPostJson(t.url, pingBody(pingKindName(kind), t.version, t.format), job).succeeded();
    };
    if (!send(t.kind))
        return;
    // A first count thus needs two answered sends. If either fails, the file stays as start() left
    // it: "lastTry" holds the next attempt back for a day, which then begins with the first count
    // again.
    if (t.kind == PingKind::first && !send(PingKind::week))
        return;
    if (job.isCancelled())
        return;
    // Zeroing "lastTry" lifts the one-day wait, leaving "week" alone to time the next ping: seven
    // days after the start that launched this one, not after the reply.
    PingFile(t.dataFolder).set({ { "first", true }, { "week", t.launchedAt }, { "lastTry", 0 } });
}
} // namespace

OnlineServices::OnlineServices(Config c) : config(std::move(c))
{
    if (!config.now)
        config.now = [] { return juce::Time::currentTimeMillis(); };
}

void OnlineServices::readStored()
{
    const juce::var state = PingFile(config.dataFolder).read();
    off = pingFlag(state, "off");
    info = talvek::updateInfo(state.getProperty("latest", {}), config.version, config.settings.siteRoot);
}

OnlineServices::Started OnlineServices::start()
{
    Started started;
    readStored();
    if (off)
        return started;
    const PingFile file(config.dataFolder);
    juce::var state = file.read();
    const juce::int64 now = config.now();

    const juce::String manifestUrl = config.settings.manifestUrl();
    // The write comes last in the condition, so only a check that is due and has an address is
    // stamped, and a failed write skips the launch.
    if (manifestUrl.isNotEmpty() && updateCheckDue(state, now) && file.set({ { "updTry", now } }))
    {
        jobs.push_back(ServiceThreads::instance().launch(
            [folder = config.dataFolder, manifestUrl, ready = updateReady](ServiceJob& job) {
                checkForUpdate(job, folder, manifestUrl, ready);
            }));
        started.update = true;
    }

    // Read again: the check's time stamp is in it now.
    state = file.read();
    const PingKind kind = pingDue(state, now);
    if (config.settings.pingUrl.isNotEmpty() && kind != PingKind::none && file.set({ { "lastTry", now } }))
    {
        PingTask task { config.dataFolder, config.settings.pingUrl, config.version, config.format, kind, now };
        jobs.push_back(ServiceThreads::instance().launch([task](ServiceJob& job) { sendPing(job, task); }));
        started.ping = true;
    }
    return started;
}

bool OnlineServices::pickUpUpdate()
{
    // The exchange clears the flag in the same step, so each finished check is picked up once.
    if (!updateReady->exchange(false))
        return false;
    info = talvek::updateInfo(PingFile(config.dataFolder).read().getProperty("latest", {}), config.version,
                      config.settings.siteRoot);
    return true;
}

bool OnlineServices::waitForThreads(int timeoutMs) const
{
    // One deadline covers all jobs: with 1000 ms, a first job that ends after 700 leaves 300 for
    // the second.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (const auto& job : jobs)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        // Past the deadline the wait is limited to 0, which still accepts a job that is already
        // done.
        if (!job->waitUntilDone(int(std::max<juce::int64>(0, left.count()))))
            return false;
    }
    return true;
}

juce::String pingBody(const juce::String& kind, const juce::String& version, const juce::String& format)
{
    auto* body = new juce::DynamicObject();
    body->setProperty("e", kind);
    body->setProperty("v", version);
    body->setProperty("f", format);
    body->setProperty("os", "linux");
    return toJsonText(juce::var(body));
}
} // namespace talvek
