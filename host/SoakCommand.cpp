// talvek-host soak: a long offline render (an hour by default) with random automation, engine
// actions, tempo changes, transport starts and stops and host position jumps; it prints its
// figures and exits 0 only when no sample was non-finite or above full scale, every note-on
// had one note-off, and the last window cost no more than the first within the tolerance.
#include "host/Soak.h"

#include "host/Commands.h"
#include "host/HostInput.h"
#include "host/Instance.h"
#include "host/RenderScript.h"
#include "host/Seed.h"

#include "processor/TalvekProcessor.h"

#include <array>
#include <ctime>
#include <optional>
#include <iostream>

namespace soak
{
namespace
{
double threadCpuSeconds()
{
    // This clock counts only the calling thread's own CPU time, so waits and preemption do not
    // inflate a window's cost; work done on other threads is not in it.
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1.0e-9;
}

// The note on/off invariant of a MIDI stream: each channel and key is either sounding or not; a
// note-on while sounding or a note-off while silent breaks it. All-notes-off and all-sound-off
// end every note of their channel, and the note-off that may still follow for each is no fault.
struct NoteLedger
{
    // Indexed by (channel - 1) * 128 + key: channel 2, key 60 is entry 188.
    std::array<juce::int64, 16 * 128> since; // sample time of the sounding note-on, -1 = silent
    // Set when a panic message cut the note short. It excuses one later note-off and is cleared by
    // that note-off or by the next note-on.
    std::array<bool, 16 * 128> endedByPanic {};
    juce::int64 ons = 0, offs = 0, panics = 0, doubleOns = 0, strayOffs = 0, longest = 0;
    juce::StringArray firstFaults;

    // Silence is -1 and not 0, because a note may well start at sample 0.
    NoteLedger() { since.fill(-1); }

    void fault(const char* what, const juce::MidiMessage& m, juce::int64 t)
    {
        // Only the first four texts are kept, so a broken stream cannot flood the report; the
        // callers' counters go on counting.
        if (firstFaults.size() < 4)
            firstFaults.add(juce::String(what) + " on channel " + juce::String(m.getChannel()) + " key "
                            + juce::String(m.getNoteNumber()) + " at sample " + juce::String(t));
    }

    // The key must be sounding: with since at -1 the length would come out wrong.
    void end(size_t key, juce::int64 t)
    {
        longest = std::max(longest, t - since[key]);
        since[key] = -1;
    }

    // Events are judged in buffer order, so at one sample an off before an on is a clean
    // retrigger, while an on before the off is a fault. Times are counted from the start of the
    // run, so a note may span blocks.
    void read(const juce::MidiBuffer& midi, juce::int64 blockStart)
    {
        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            const juce::int64 t = blockStart + meta.samplePosition;
            if (m.isNoteOn())
            {
                const auto key = size_t((m.getChannel() - 1) * 128 + m.getNoteNumber());
                ++ons;
                endedByPanic[key] = false;
                // A second note-on keeps the first start time, and one note-off then ends the key.
                // On at 100, on at 200, off at 300 gives one double on and a length of 200.
                if (since[key] >= 0)
                {
                    ++doubleOns;
                    fault("note-on while sounding", m, t);
                }
                else
                    since[key] = t;
            }
            else if (m.isNoteOff())
            {
                const auto key = size_t((m.getChannel() - 1) * 128 + m.getNoteNumber());
                ++offs;
                if (since[key] < 0 && endedByPanic[key])
                    endedByPanic[key] = false;
                else if (since[key] < 0)
                {
                    ++strayOffs;
                    fault("note-off while silent", m, t);
                }
                else
                    end(key, t);
            }
            else if (m.isAllNotesOff() || m.isAllSoundOff())
            {
                ++panics;
                // Only keys that sound now get the excuse. A second panic message right after the
                // first finds them silent and leaves their flags set, so their late note-offs are
                // still accepted.
                for (size_t k = size_t(m.getChannel() - 1) * 128, e = k + 128; k < e; ++k)
                    if (since[k] >= 0)
                    {
                        end(k, t);
                        endedByPanic[k] = true;
                    }
            }
        }
    }

    juce::int64 sounding() const
    {
        return std::count_if(since.begin(), since.end(), [](juce::int64 s) { return s >= 0; });
    }
};

// What the host does over time, each kind of event at its own random intervals (in samples).
struct Script
{
    juce::Random rng;
    double sr = 48000.0, pace = 1.0;
    juce::int64 nextParam = 0, nextAction = 0, nextTempo = 0, nextTransport = 0, nextJump = 0, nextSilentHost = 0;
    juce::int64 silentHostUntil = -1;

    juce::int64 after(juce::int64 now, double minSeconds, double maxSeconds)
    {
        // The added sample makes the due time move forward even when the scaled gap rounds to
        // nothing; without it the catch-up loops in run could spin forever. At 48000 Hz and pace
        // 1, a gap of 5 to 40 ms becomes about 241 to 1920 samples.
        return now + juce::int64((minSeconds + (maxSeconds - minSeconds) * rng.nextDouble()) * pace * sr) + 1;
    }

    // Reseeds and redraws every due time relative to now. The draws come in a fixed order, so two
    // calls with one seed give the same gaps whatever now is; run relies on this to compare its
    // first and last windows.
    void restart(juce::uint32 seed, juce::int64 now, double sampleRate, double gapScale)
    {
        rng.setSeed(juce::int64(seed));
        sr = sampleRate;
        pace = gapScale;
        nextParam = after(now, 0.005, 0.04);
        nextAction = after(now, 0.5, 4.0);
        nextTempo = after(now, 5.0, 30.0);
        nextTransport = after(now, 10.0, 40.0);
        nextJump = after(now, 5.0, 20.0);
        nextSilentHost = after(now, 120.0, 360.0);
        silentHostUntil = -1;
    }
};

void resetToDefaults(const juce::Array<juce::AudioProcessorParameter*>& params)
{
    for (auto* p : params)
        hostSets(*p, p->getDefaultValue());
}
} // namespace

double Figures::cpuRatio() const
{
    // With nothing to compare, or a first window too cheap to measure, the ratio is a neutral 1.0
    // and avoids a division by zero. Otherwise 12 s first and 15 s last gives 1.25, which passes a
    // tolerance of 1.5.
    if (windowCpuSeconds.size() < 2 || windowCpuSeconds.front() <= 0.0)
        return 1.0;
    return windowCpuSeconds.back() / windowCpuSeconds.front();
}

bool Figures::passed() const
{
    // Subnormal samples are reported but do not fail the run, and the windows between the first
    // and the last do not enter the verdict.
    return scan.nonFinite == 0 && scan.overFullScale == 0 && doubleOns == 0 && strayOffs == 0 && hanging == 0
           && cpuRatio() <= cpuTolerance;
}

juce::StringArray Figures::report() const
{
    juce::StringArray lines;
    lines.add("audio: " + juce::String(seconds / 60.0, 1) + " min in " + juce::String(blocks) + " blocks and 5 s stopped, rendered in "
              + juce::String(wallSeconds, 1) + " s (" + juce::String(seconds / juce::jmax(1.0e-9, wallSeconds), 1)
              + "x real time)");
    lines.add("host: " + juce::String(paramChanges) + " parameter changes, " + juce::String(actions) + " engine actions, "
              + juce::String(tempoChanges) + " tempo changes, " + juce::String(transportChanges)
              + " transport starts and stops, " + juce::String(jumps) + " position jumps");
    lines.add("samples: " + juce::String(scan.nonFinite) + " non-finite, " + juce::String(scan.subnormal) + " subnormal, "
              + juce::String(scan.overFullScale) + " above 1.0, peak " + juce::String(scan.peak, 4));
    lines.add("notes: " + juce::String(noteOns) + " on, " + juce::String(noteOffs) + " off, " + juce::String(allNotesOff)
              + " all-notes-off, " + juce::String(doubleOns)
              + " on while sounding, " + juce::String(strayOffs) + " off while silent, " + juce::String(hanging)
              + " still sounding at the end, longest " + juce::String(longestNoteSeconds, 2) + " s");
    for (const auto& fault : noteFaults)
        lines.add("  " + fault);
    juce::String cpu = "cpu per window (s):";
    for (const double w : windowCpuSeconds)
        cpu << " " << juce::String(w, 3);
    lines.add(cpu + "; last / first " + juce::String(cpuRatio(), 3) + " (at most " + juce::String(cpuTolerance, 2) + ")");

    // These tests mirror passed(), which decides the exit code while this list decides the PASS or
    // FAIL line. A new condition has to go into both, or the two will disagree.
    juce::StringArray faults;
    if (scan.nonFinite > 0)
        faults.add("non-finite samples");
    if (scan.overFullScale > 0)
        faults.add("samples above 1.0");
    if (doubleOns > 0 || strayOffs > 0 || hanging > 0)
        faults.add("the note on/off invariant broke");
    if (cpuRatio() > cpuTolerance)
        faults.add("the last window cost more than the first");
    lines.add(faults.isEmpty() ? juce::String("PASS soak") : "FAIL soak: " + faults.joinIntoString(", "));
    return lines;
}

// Expects an instance already prepared for this rate and block size, and renders on the calling
// thread. Host events are applied between blocks, each block's MIDI and audio are checked, and a
// stopped tail shows which notes never end.
Figures run(juce::AudioProcessor& p, const Options& o)
{
    Figures f;
    f.cpuTolerance = o.cpuTolerance;
    const double sr = o.sampleRate;
    const int block = juce::jmax(1, o.block);
    const auto windowSamples = juce::jmax<juce::int64>(block, juce::int64(o.windowSeconds * sr));
    // At least two windows, so the last is never also the first, and the length is rounded to
    // whole windows: 64 minutes in windows of 10 gives 6 windows, and 60 minutes are rendered and
    // reported.
    const auto windows = juce::jmax<juce::int64>(2, juce::roundToInt(o.seconds / (double(windowSamples) / sr)));
    const juce::int64 total = windows * windowSamples;
    f.windowCpuSeconds.assign(size_t(windows), 0.0);

    juce::Array<juce::AudioProcessorParameter*> automated;
    for (auto* param : automatable(p))
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(param);
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(param);
        const auto id = withId != nullptr ? withId->getParameterID() : hosted != nullptr ? hosted->getParameterID() : juce::String();
        if (!o.untouched.contains(id) && param != p.getBypassParameter())
            automated.add(param);
    }

    // The host's transport: 126 BPM, playing from bar one. Now and then the host gives no play
    // head at all for a while.
    PlayHeadSetup startTransport;
    startTransport.present = true;
    startTransport.bpm = 126.0;
    // Kept in an optional so that emplace can build a fresh play head in the same storage: the
    // pointer given to the processor stays valid when the last window starts over.
    std::optional<ScriptedPlayHead> head;
    head.emplace(startTransport, sr);
    bool playing = true, headGiven = true;
    p.setPlayHead(&*head);
    // Input notes draw from their own generator, so they do not depend on how many numbers the
    // script has used.
    NoteFeeder notes(o.seed + 5);
    NoteLedger ledger;
    Script script;
    script.restart(o.seed, 0, sr, o.pace);
    // One buffer serves as input and output, so it needs the larger of the two channel counts.
    juce::AudioBuffer<float> buffer(juce::jmax(2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), block);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    const double tickEvery = sr / 60.0;
    double nextTick = 0.0;

    auto renderBlock = [&](juce::int64 pos, int n, double& cpu, bool endNotes) {
        // Shorter blocks reuse the memory already allocated, and the clear below makes the audio
        // input silent.
        buffer.setSize(buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        midi.clear();
        if (endNotes)
            notes.release(midi);
        else
            notes.fill(midi, n, int(sr * 0.5));
        // Only processBlock is timed; scanning, note checks and housekeeping stay out of the cost.
        // The MIDI buffer holds the input before the call and the output after it, so the ledger
        // must read it before the next clear.
        const double t0 = threadCpuSeconds();
        p.processBlock(buffer, midi);
        cpu += threadCpuSeconds() - t0;
        ledger.read(midi, pos);
        f.scan.scan(buffer, n);
        // The play head moves on only after the block, so processBlock sees the position of the
        // block's first sample.
        head->advance(n);
        // Ticks are paced by rendered samples. At 48000 Hz one is due every 800, so with blocks of
        // 512 the first, second and fourth blocks tick and the third does not.
        for (; o.housekeeping && nextTick < double(pos + n); nextTick += tickEvery)
            o.housekeeping();
        ++f.blocks;
    };

    const double wall0 = juce::Time::getMillisecondCounterHiRes();
    for (juce::int64 pos = 0; pos < total;)
    {
        const auto window = size_t(pos / windowSamples);
        // The equality is reached exactly because no block crosses a window's end, as the block
        // length below sees to.
        if (pos == (juce::int64(windows) - 1) * windowSamples)
        {
            // The last window starts where the first did.
            resetToDefaults(automatable(p));
            head.emplace(startTransport, sr);
            playing = true;
            script.restart(o.seed, pos, sr, o.pace);
        }
        // The last block of a window is cut to fit: at 44100 Hz a ten-minute window is 26460000
        // samples, which is 51679 blocks of 512 and one of 352. Each block's cost thus belongs to
        // one window.
        const int n = int(juce::jmin<juce::int64>(block, (juce::int64(window) + 1) * windowSamples - pos));
        const juce::int64 end = pos + n;

        // Everything due before the block's end is applied ahead of the block, several times if
        // need be. The next due time counts from the last due time and not from the block, so
        // block size does not stretch the gaps.
        for (; script.nextParam < end; script.nextParam = script.after(script.nextParam, 0.005, 0.04))
            if (!automated.isEmpty())
            {
                auto* param = automated[script.rng.nextInt(automated.size())];
                hostSets(*param, randomValueFor(*param, script.rng));
                ++f.paramChanges;
            }
        for (; script.nextAction < end; script.nextAction = script.after(script.nextAction, 0.5, 4.0))
            if (o.action)
            {
                o.action(script.rng);
                ++f.actions;
            }
        for (; script.nextTempo < end; script.nextTempo = script.after(script.nextTempo, 5.0, 30.0))
        {
            // Now and then beyond what the processor accepts (it clamps to 20..400).
            const int pick = script.rng.nextInt(20);
            // One change in twenty is 10 BPM, one in twenty is 500, and the others lie between 60
            // and 180.
            head->setTempo(pick == 0 ? 10.0 : pick == 1 ? 500.0 : 60.0 + 120.0 * script.rng.nextDouble());
            ++f.tempoChanges;
        }
        for (; script.nextTransport < end; ++f.transportChanges)
        {
            // The state flips first because the next gap depends on it: long after a start, short
            // after a stop.
            playing = !playing;
            head->setPlaying(playing);
            script.nextTransport = playing ? script.after(script.nextTransport, 10.0, 40.0)
                                                : script.after(script.nextTransport, 1.0, 5.0);
        }
        // About half the jumps return to 0; the others go to a whole position from 0 to 511.
        for (; script.nextJump < end; script.nextJump = script.after(script.nextJump, 5.0, 20.0), ++f.jumps)
            head->locate(script.rng.nextBool() ? 0.0 : std::floor(script.rng.nextDouble() * 512.0));
        // Sometimes the host reports no position at all for a while.
        if (script.nextSilentHost < end)
        {
            script.silentHostUntil = script.after(script.nextSilentHost, 5.0, 20.0);
            // Counted from the end of this silence, so two silences cannot overlap.
            script.nextSilentHost = script.after(script.silentHostUntil, 120.0, 360.0);
        }
        // The initial -1 means the head is given. While it is withheld it still advances and takes
        // tempo, transport and jump events, so the processor finds a moved position when it
        // returns.
        if (const bool give = script.silentHostUntil < end; give != headGiven)
        {
            headGiven = give;
            p.setPlayHead(give ? &*head : nullptr);
        }

        renderBlock(pos, n, f.windowCpuSeconds[window], false);
        pos = end;
    }

    // renderBlock counts the tail's blocks too, so the count is kept here and put back afterwards.
    const auto blocksRendered = f.blocks;
    // Stop, end the input notes, and count what still sounds after five seconds.
    head->setPlaying(false);
    // The run may end during a silence with no play head set; the processor needs one here to see
    // the transport stop.
    p.setPlayHead(&*head);
    double tailCpu = 0.0;
    // The tail continues the sample clock, so note lengths and housekeeping ticks carry on, while
    // its cost goes to tailCpu and to no window. At 48000 Hz, 240000 samples take 469 whole blocks
    // of 512.
    for (juce::int64 pos = total, end = total + juce::int64(5.0 * sr); pos < end; pos += block)
        renderBlock(pos, block, tailCpu, true);
    // The play head is local to this function, so the processor must not keep a pointer to it
    // after the return.
    p.setPlayHead(nullptr);
    f.blocks = blocksRendered;

    f.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wall0) / 1000.0;
    f.seconds = double(total) / sr;
    f.noteOns = ledger.ons;
    f.noteOffs = ledger.offs;
    f.allNotesOff = ledger.panics;
    f.doubleOns = ledger.doubleOns;
    f.strayOffs = ledger.strayOffs;
    f.hanging = ledger.sounding();
    // Covers notes that ended; one still sounding after the tail shows up in hanging instead.
    f.longestNoteSeconds = double(ledger.longest) / sr;
    f.noteFaults = ledger.firstFaults;
    return f;
}
} // namespace soak

namespace
{
// This has to be a template: only then is the branch that if constexpr rejects left uncompiled for
// a type without these members. The returned function holds p by reference and must not be called
// after p is gone.
template <typename P>
std::function<void(juce::Random&)> actionsOf(P& p)
{
    // The engine's commands are looked for rather than assumed, so the soak builds against a
    // processor that has none yet.
    if constexpr (requires { p.doAction(1); })
        return [&p](juce::Random& rng) {
            // Not the throws (9, 10): whoever sets them must release them.
            static constexpr int actions[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15 };
            if constexpr (requires { p.doSlot(0, P::slotRecall); })
                if (rng.nextInt(4) == 0)
                {
                    // About one call in four is a slot operation, on slot 0 to 7 with mode 0 to 3,
                    // and it replaces the action for that call.
                    p.doSlot(rng.nextInt(8), typename P::SlotMode(rng.nextInt(4)));
                    return;
                }
            p.doAction(actions[rng.nextInt(int(std::size(actions)))]);
        };
    else
        return {};
}
} // namespace

std::function<void(juce::Random&)> soak::engineActions(juce::AudioProcessor& p)
{
    if (auto* talvek = dynamic_cast<TalvekProcessor*>(&p))
        return actionsOf(*talvek);
    // An empty function tests false, which makes run skip the actions and the command announce
    // that there are none.
    return {};
}

// Exits with 0 for a pass, 1 when no instance could be made or the soak failed, and 2 for options
// it cannot use.
int soakCommand(const Args& args)
{
    soak::Options o;
    o.sampleRate = args.number("sr", 48000.0);
    o.block = int(args.number("block", 512));
    o.seconds = args.number("minutes", 60.0) * 60.0;
    o.windowSeconds = args.number("window", 10.0) * 60.0;
    o.cpuTolerance = args.number("tolerance", 1.5);
    o.seed = args.seed("seed", 1);
    // Both options were given in minutes and are seconds by now. With the default window of 10,
    // --minutes 15 is refused, since 1200 is more than 900.
    if (o.windowSeconds * 2.0 > o.seconds)
    {
        std::cerr << "soak: --window must be at most half of --minutes (the first and last windows are compared)\n";
        return 2;
    }

    auto instance = makeInstance(args, o.sampleRate, o.block);
    if (instance == nullptr)
        return 1;
    // Buses are enabled before the preparation, so prepareToPlay and the channel counts run reads
    // both see the final layout.
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails(o.sampleRate, o.block);
    instance->prepareToPlay(o.sampleRate, o.block);
    if (auto* talvek = dynamic_cast<TalvekProcessor*>(instance.get()))
    {
        // The same --seed gives the same pattern and the same host script: a failure repeats.
        if (!applySeed(*talvek, args))
            return 2;
    }
    o.action = soak::engineActions(*instance);
    // The render runs on the message thread, so the housekeeping the timer would do is done
    // between blocks, at its rate in audio time.
    if (auto* timer = dynamic_cast<juce::Timer*>(instance.get()))
    {
        // The timer is stopped first so that its callback runs only from the render loop; ticks by
        // the wall clock would make the run depend on the machine's speed.
        timer->stopTimer();
        o.housekeeping = [timer] { timer->timerCallback(); };
    }

    std::cout << "soak: " << o.seconds / 60.0 << " min at " << o.sampleRate << " Hz in blocks of " << o.block
              << ", windows of " << o.windowSeconds / 60.0 << " min, seed " << o.seed
              << (o.action ? ", with engine actions" : ", no engine actions") << std::endl;
    const auto figures = soak::run(*instance, o);
    instance->releaseResources();
    for (const auto& line : figures.report())
        std::cout << line << "\n";
    return figures.passed() ? 0 : 1;
}
