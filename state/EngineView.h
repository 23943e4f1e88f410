#pragma once
// The engine view: the one snapshot object the page draws from, its keys in the page's order.
// Built from a record (state/EngineViewRecord.h) and the message thread's own values; computes
// every pattern itself, so the engine lock is held only while the record's engine half is copied.

#include <juce_core/juce_core.h>

#include "midi/PortStatus.h"
#include "state/EngineViewRecord.h"

#include <cstdint>

namespace talvek
{
// What a view keeps from one build to the next: the history list with the key it was built for
// (-1 at first, so the first build fills it), and the sampled sent-notes counter with the time it
// was taken.
struct EngineViewMemory
{
    int32_t historyKey = -1;
    juce::var history = juce::Array<juce::var> {};
    int64_t historyBuilds = 0; // times the list was rebuilt (its patterns recomputed)
    int32_t shownSent = 0;
    uint32_t lastSampleMs = 0;
};

// The values that are message-thread data or already JSON-like.
struct ViewExtras
{
    juce::var update;  // {v, url, note} or void (written as null)
    juce::var lfoDraw; // the drawn shapes list
    // Standalone only.
    PortStatus ports;
    juce::String clockPort;
    juce::var voicePorts, midiSetup;
};

// The sent-notes counter sampled at most every 500 ms: memory keeps the shown value. The
// millisecond counter wraps, so the time since the last sample is an unsigned difference.
int32_t samplePortSent(EngineViewMemory& memory, uint32_t sentNotes, uint32_t nowMs) noexcept;

// The pending-action label ("Regen acid notes · Root F#"); "" when nothing waits.
juce::String pendingLabel(int32_t kind, int32_t layer, int32_t slot, int32_t root);

// The morph's progress 0..1 in hundredths, -1 when no morph runs.
double morphProgress(const ViewEngineCopy& e);

// The label of an undo record's change.
const char* historyLabel(int32_t what) noexcept;

// The view object. Reuses memory's history when the record carries no history copy (its key is
// the kept one) and rebuilds it otherwise.
juce::var buildEngineView(const EngineViewRecord& record, const ViewExtras& extras, EngineViewMemory& memory);
} // namespace talvek
