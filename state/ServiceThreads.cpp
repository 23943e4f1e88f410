#include "state/ServiceThreads.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>

namespace talvek
{
bool ServiceJob::begin(juce::WebInputStream& stream)
{
    const std::lock_guard<std::mutex> held(lock);
    if (cancelled)
        return false;
    inFlight = &stream;
    return true;
}

void ServiceJob::end()
{
    const std::lock_guard<std::mutex> held(lock);
    inFlight = nullptr;
}

bool ServiceJob::isCancelled() const
{
    const std::lock_guard<std::mutex> held(lock);
    return cancelled;
}

void ServiceJob::cancel()
{
    const std::lock_guard<std::mutex> held(lock);
    cancelled = true;
    // Under the lock: the stream's thread cannot end it, and so destroy it, meanwhile.
    if (inFlight != nullptr)
        inFlight->cancel();
}

bool ServiceJob::waitUntilDone(int timeoutMs) const
{
    std::unique_lock<std::mutex> held(lock);
    return doneChanged.wait_for(held, std::chrono::milliseconds(timeoutMs), [this] { return done; });
}

bool ServiceJob::isDone() const
{
    const std::lock_guard<std::mutex> held(lock);
    return done;
}

void ServiceJob::markDone()
{
    {
        const std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    doneChanged.notify_all();
}

// Stops the services when JUCE shuts down, which a plug-in's wrapper does when its last
// instance goes, before the host may unload the library.
class ServiceShutdownWatch final : public juce::DeletedAtShutdown
{
public:
    ~ServiceShutdownWatch() override
    {
        auto& owner = ServiceThreads::instance();
        {
            const std::lock_guard<std::mutex> held(owner.lock);
            owner.shutdownWatched = false;
        }
        owner.stopAll();
    }
};

ServiceThreads& ServiceThreads::instance()
{
    // Destroyed when the library is unloaded or the program ends: the last chance to join.
    static ServiceThreads owner;
    return owner;
}

ServiceThreads::~ServiceThreads()
{
    stopAll();
}

std::shared_ptr<ServiceJob> ServiceThreads::launch(std::function<void(ServiceJob&)> work)
{
    auto job = std::make_shared<ServiceJob>();
    const std::lock_guard<std::mutex> held(lock);
    joinFinished();
    watchShutdown();
    running.push_back({ job, std::thread([job, work = std::move(work)] {
                           work(*job);
                           job->markDone();
                       }) });
    return job;
}

bool ServiceThreads::stopAll(int boundMs)
{
    std::vector<Running> stopping;
    {
        const std::lock_guard<std::mutex> held(lock);
        stopping.swap(running);
    }
    for (auto& r : stopping)
        r.job->cancel();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    bool allJoined = true;
    for (auto& r : stopping)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (r.job->waitUntilDone(int(std::max<juce::int64>(0, left.count()))))
            r.thread.join();
        else
        {
            // Still inside a request that did not answer its cancel: waiting longer would hang
            // the host's shutdown, which is worse than letting it go.
            r.thread.detach();
            allJoined = false;
        }
    }
    return allJoined;
}

int ServiceThreads::unjoined() const
{
    const std::lock_guard<std::mutex> held(lock);
    return int(running.size());
}

void ServiceThreads::joinFinished()
{
    for (auto it = running.begin(); it != running.end();)
    {
        if (it->job->isDone())
        {
            it->thread.join();
            it = running.erase(it);
        }
        else
            ++it;
    }
}

void ServiceThreads::watchShutdown()
{
    if (shutdownWatched || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    shutdownWatched = true;
    new ServiceShutdownWatch();
}
} // namespace talvek
