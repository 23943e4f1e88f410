/*
 * Stands in for the system's MIDI devices in tests, with a list of plugged devices, the ports
 * opened on them and a log of opens, closes and sent messages. What a port sends waits in its ring
 * until takeLog, remove or the port's destructor drains it into the log. Incoming bytes go the
 * other way: play queues a job and blocks while the one input thread runs the port's callback. The
 * device list, port lists and log are guarded by lock, the queue by jobLock, and this code holds
 * neither while a callback runs.
 */
#include "support/FakeDeviceLayer.h"

#include "midi/MidiSendRing.h"

#include <algorithm>

namespace talvek::test
{
struct FakeDeviceLayer::Plugged
{
    Device d;
};

// Shared by the port and the layer's list, so remove can mark an open port dead without owning it.
struct FakeDeviceLayer::OutState
{
    // Keeps the device's name readable for the close entry after remove has dropped it from the
    // list.
    std::shared_ptr<Plugged> device;
    MidiSendRing ring;
    std::atomic<bool> live { true };
};

struct FakeDeviceLayer::InState
{
    std::shared_ptr<Plugged> device;
    juce::MidiInputCallback* callback = nullptr;
    std::mutex calling; // held while the callback runs, so stop() waits for it
    // Guarded by calling. Until start() sets it, played bytes are not delivered and play returns
    // false.
    bool started = false;
    std::atomic<bool> live { true };
};

class FakeOutPort final : public MidiOutPort
{
public:
    FakeOutPort(FakeDeviceLayer& l, std::shared_ptr<FakeDeviceLayer::OutState> s)
        : MidiOutPort({ s->device->d.name, s->device->d.id }), layer(l), state(std::move(s))
    {
    }
    ~FakeOutPort() override;

    // A gone device swallows what it is sent, as a real one's port does.
    bool sendNow(const juce::MidiBuffer& m) noexcept override { return !alive() || state->ring.push(m, false, 0.0, 0.0); }
    bool sendTimed(const juce::MidiBuffer& m, double startMs, double sampleRate) noexcept override
    {
        return !alive() || state->ring.push(m, true, startMs, sampleRate);
    }
    bool alive() const noexcept override { return state->live.load(std::memory_order_acquire); }
    // What waits in the ring has not reached the log (the device) yet; it never will.
    void dropPending() override
    {
        // drain pops the same ring under this lock too, so two threads never pop at once. Senders
        // push without it.
        const std::lock_guard g(layer.lock);
        while (state->ring.front() != nullptr)
            state->ring.pop();
    }

private:
    FakeDeviceLayer& layer;
    std::shared_ptr<FakeDeviceLayer::OutState> state;
};

class FakeInPort final : public MidiInPort
{
public:
    FakeInPort(FakeDeviceLayer& l, std::shared_ptr<FakeDeviceLayer::InState> s)
        : MidiInPort({ s->device->d.name, s->device->d.id }), layer(l), state(std::move(s))
    {
    }
    ~FakeInPort() override;

    void start() override
    {
        const std::lock_guard g(state->calling);
        state->started = true;
    }
    void stop() override
    {
        // Once this returns no callback is running and none begins until start(). It must not be
        // called from the callback itself, because calling is not recursive.
        const std::lock_guard g(state->calling);
        state->started = false;
    }

private:
    FakeDeviceLayer& layer;
    std::shared_ptr<FakeDeviceLayer::InState> state;
};

FakeOutPort::~FakeOutPort()
{
    layer.checkThread();
    const std::lock_guard g(layer.lock);
    // Drained before the close entry is added, so the log shows the last messages ahead of the
    // close.
    layer.drain(*state, layer.log);
    std::erase(layer.outPorts, state);
    layer.log.push_back({ FakeDeviceLayer::Entry::close, state->device->d.name, true, 0.0, 0, {} });
}

FakeInPort::~FakeInPort()
{
    layer.checkThread();
    // Comes before layer.lock is taken: a running callback may itself need that lock, for instance
    // through openPorts, and waiting for it with the lock held would deadlock.
    stop();
    const std::lock_guard g(layer.lock);
    std::erase(layer.inPorts, state);
    layer.log.push_back({ FakeDeviceLayer::Entry::close, state->device->d.name, false, 0.0, 0, {} });
}

// The thread runs from here on, so every member inputThread uses must be declared before input.
FakeDeviceLayer::FakeDeviceLayer() : input([this] { inputThread(); }) {}

FakeDeviceLayer::~FakeDeviceLayer()
{
    jassert(openPorts() == 0); // a port outliving its layer would reach freed memory
    {
        const std::lock_guard g(jobLock);
        // Set under jobLock so the input thread cannot miss it between testing its condition and
        // going to sleep.
        quitting = true;
    }
    jobReady.notify_all();
    input.join();
}

const std::vector<juce::uint8>& FakeDeviceLayer::programmerMode()
{
    static const std::vector<juce::uint8> bytes { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01, 0xF7 };
    return bytes;
}

const std::vector<juce::uint8>& FakeDeviceLayer::layoutReport()
{
    static const std::vector<juce::uint8> bytes { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 };
    return bytes;
}

void FakeDeviceLayer::checkThread() noexcept
{
    // JUCE asserts the same on its device classes; counting it lets a release build's test see it.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    jassert(onMessageThread);
    // A process without a MessageManager counts as off the thread as well.
    if (!onMessageThread)
        ++offThread;
}

juce::String FakeDeviceLayer::add(Device d)
{
    checkThread();
    const std::lock_guard g(lock);
    const auto used = [&](const juce::String& id) {
        return std::any_of(devices.begin(), devices.end(), [&](const auto& p) { return p->d.id == id; });
    };
    int n = added++;
    if (d.id.isEmpty())
    {
        // With added at 2 and fake-2 already plugged, the device becomes fake-3. The next add
        // starts at 3, finds it taken and moves on to fake-4.
        while (used("fake-" + juce::String(n)))
            ++n;
        d.id = "fake-" + juce::String(n);
    }
    devices.push_back(std::make_shared<Plugged>(Plugged { d }));
    return d.id;
}

// Unplugs the first device of that name. Its open ports stay in the lists, dead, until their
// owners destroy them.
bool FakeDeviceLayer::remove(const juce::String& name)
{
    checkThread();
    const std::lock_guard g(lock);
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& p) { return p->d.name == name; });
    if (it == devices.end())
        return false;
    // What was sent before the device went was sent; it stays in the log.
    for (auto& out : outPorts)
        if (out->device == *it)
        {
            // Must come before live is cleared, since drain discards what it pops from a dead
            // port.
            drain(*out, log);
            out->live.store(false, std::memory_order_release);
        }
    for (auto& in : inPorts)
        if (in->device == *it)
            in->live.store(false, std::memory_order_release);
    devices.erase(it);
    return true;
}

// Marks every device of that name. The flag belongs to the device, so its next open fails whether
// for input or output, and that attempt clears it.
void FakeDeviceLayer::failNextOpen(const juce::String& name)
{
    const std::lock_guard g(lock);
    for (auto& p : devices)
        if (p->d.name == name)
            p->d.failOpen = true;
}

int FakeDeviceLayer::openPorts() const
{
    const std::lock_guard g(lock);
    return int(outPorts.size() + inPorts.size());
}

std::vector<MidiPortInfo> FakeDeviceLayer::outputs()
{
    checkThread();
    const std::lock_guard g(lock);
    std::vector<MidiPortInfo> list;
    for (const auto& p : devices)
        if (p->d.out)
            list.push_back({ p->d.name, p->d.id });
    return list;
}

std::vector<MidiPortInfo> FakeDeviceLayer::inputs()
{
    checkThread();
    const std::lock_guard g(lock);
    std::vector<MidiPortInfo> list;
    for (const auto& p : devices)
        if (p->d.in)
            list.push_back({ p->d.name, p->d.id });
    return list;
}

std::unique_ptr<MidiOutPort> FakeDeviceLayer::openOutput(const juce::String& identifier)
{
    checkThread();
    const std::lock_guard g(lock);
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& p) { return p->d.out && p->d.id == identifier; });
    // The end test comes first, so the flag is read and cleared only on a device that was found. A
    // failed open logs nothing.
    if (it == devices.end() || std::exchange((*it)->d.failOpen, false))
        return {};
    auto state = std::make_shared<OutState>();
    state->device = *it;
    outPorts.push_back(state);
    log.push_back({ Entry::open, (*it)->d.name, true, 0.0, 0, {} });
    return std::make_unique<FakeOutPort>(*this, state);
}

// Only the callback's address is kept, so it must outlive the port or at least its stop().
std::unique_ptr<MidiInPort> FakeDeviceLayer::openInput(const juce::String& identifier, juce::MidiInputCallback& callback)
{
    checkThread();
    const std::lock_guard g(lock);
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const auto& p) { return p->d.in && p->d.id == identifier; });
    if (it == devices.end() || std::exchange((*it)->d.failOpen, false))
        return {};
    auto state = std::make_shared<InState>();
    state->device = *it;
    state->callback = &callback;
    inPorts.push_back(state);
    log.push_back({ Entry::open, (*it)->d.name, false, 0.0, 0, {} });
    return std::make_unique<FakeInPort>(*this, state);
}

// The caller holds lock. A dead port's ring is emptied without logging, which covers a message
// pushed just as the device went.
void FakeDeviceLayer::drain(OutState& out, std::vector<Entry>& into)
{
    const bool keep = out.live.load(std::memory_order_acquire);
    while (const auto* m = out.ring.front())
    {
        if (keep)
            into.push_back({ m->timed ? Entry::timed : Entry::now, out.device->d.name, true, m->dueMs, m->position,
                             std::vector<juce::uint8>(m->data, m->data + m->size) });
        out.ring.pop();
    }
}

std::vector<FakeDeviceLayer::Entry> FakeDeviceLayer::takeLog()
{
    checkThread();
    std::vector<Entry> taken;
    std::vector<juce::String> echoes;
    {
        const std::lock_guard g(lock);
        for (auto& out : outPorts)
        {
            // Limits the echo search to what this drain added: with 4 entries logged before and 2
            // drained, only 4 and 5 are compared.
            const size_t from = log.size();
            drain(*out, log);
            if (out->device->d.echo)
                for (size_t i = from; i < log.size(); ++i)
                    if (log[i].bytes == programmerMode())
                        echoes.push_back(out->device->d.name);
        }
        taken.swap(log);
    }
    // Runs after lock is released, because play takes it again. Anything the callback sends in
    // reply appears in the next takeLog.
    for (const auto& name : echoes)
        play(name, layoutReport());
    return taken;
}

bool FakeDeviceLayer::play(const juce::String& name, const std::vector<juce::uint8>& bytes)
{
    std::shared_ptr<InState> port;
    {
        const std::lock_guard g(lock);
        // There is no break, so with several live ports on one name the last opened gets the
        // bytes.
        for (const auto& in : inPorts)
            if (in->device->d.name == name && in->live.load())
                port = in;
    }
    if (port == nullptr || bytes.empty())
        return false;
    // The job lives on this stack frame, which is sound only because play waits for done. The time
    // stamp is in seconds, so a clock of 1500 gives 1.5.
    Job job { port, juce::MidiMessage(bytes.data(), int(bytes.size()), clock.load() / 1000.0) };
    std::unique_lock l(jobLock);
    jobs.push_back(&job);
    jobReady.notify_one();
    // Calling play from an input callback would wait forever, as the only thread that could finish
    // the job is the one waiting.
    jobDone.wait(l, [&] { return job.done; });
    return job.delivered;
}

void FakeDeviceLayer::inputThread()
{
    juce::Thread::setCurrentThreadName("fake MIDI in");
    std::unique_lock l(jobLock);
    for (;;)
    {
        jobReady.wait(l, [&] { return quitting || !jobs.empty(); });
        // Quitting is acted on only with an empty queue, so jobs already queued still complete and
        // their callers wake.
        if (jobs.empty())
            return;
        Job* job = jobs.front();
        jobs.pop_front();
        l.unlock();
        bool delivered = false;
        {
            const std::lock_guard g(job->port->calling);
            // Tested with calling held, so a stop() that has returned cannot be followed by a
            // delivery.
            if (job->port->started && job->port->live.load())
            {
                job->port->callback->handleIncomingMidiMessage(nullptr, job->message);
                delivered = true;
            }
        }
        l.lock();
        job->delivered = delivered;
        // Once done is set and jobLock is released, play may return and the job is gone, so
        // nothing may touch it later. Several play calls can be waiting, hence notify_all.
        job->done = true;
        jobDone.notify_all();
    }
}
} // namespace talvek::test
