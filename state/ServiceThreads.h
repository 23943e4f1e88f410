#pragma once
// The threads of the online services, held by one owner per loaded copy of the library. A
// service thread outlives the instance that started it (closing a plug-in never waits for the
// network), but never the code it runs: when JUCE shuts down or the library is unloaded (a host
// that scans plug-ins loads and unloads them at once), the owner cancels every request in
// flight and joins the threads, within a bound.

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace talvek
{
// How long stopping the services may take, cancelling included (milliseconds).
constexpr int serviceStopBoundMs = 2000;

// One service thread's hold on its request in flight, through which the owner cancels it.
class ServiceJob
{
public:
    // The stream about to connect; false, and the request is not to be made, once the job is
    // cancelled. A stream begun must be ended before it is destroyed.
    bool begin(juce::WebInputStream& stream);
    void end();
    bool isCancelled() const;
    // Cancels the request in flight and every later one. Any thread.
    void cancel();

    // Whether the thread's work has ended, waiting at most timeoutMs for it.
    bool waitUntilDone(int timeoutMs) const;
    bool isDone() const;

private:
    friend class ServiceThreads;
    void markDone();

    mutable std::mutex lock;
    mutable std::condition_variable doneChanged;
    juce::WebInputStream* inFlight = nullptr;
    bool cancelled = false, done = false;
};

class ServiceThreads
{
public:
    // The one owner of this copy of the library.
    static ServiceThreads& instance();

    ~ServiceThreads();

    // Runs work on a thread of its own; the job is the thread's hold on its requests and tells
    // when it has ended.
    std::shared_ptr<ServiceJob> launch(std::function<void(ServiceJob&)> work);

    // Cancels every request in flight and joins every thread, waiting at most boundMs in all.
    // True when every thread was joined; one still running after the bound is let go. Later
    // launches run as before.
    bool stopAll(int boundMs = serviceStopBoundMs);

    // Threads launched and not yet joined.
    int unjoined() const;

private:
    ServiceThreads() = default;
    struct Running
    {
        std::shared_ptr<ServiceJob> job;
        std::thread thread;
    };
    void joinFinished(); // caller holds lock
    void watchShutdown(); // caller holds lock

    mutable std::mutex lock;
    std::vector<Running> running;
    bool shutdownWatched = false;
    friend class ServiceShutdownWatch;
};
} // namespace talvek
