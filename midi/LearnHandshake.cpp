#include "midi/LearnHandshake.h"

namespace talvek
{
namespace
{
constexpr int throwAcidTarget = actionBase + 9, throwDubTarget = actionBase + 10;
} // namespace

void LearnHandshake::arm(int target) noexcept
{
    learnResult.exchange(-1);
    learnCandidate.exchange(-1);
    learnTarget.exchange(target);
}

bool LearnHandshake::commit(int t, int kind, int key) noexcept
{
    int expected = t;
    if (!learnTarget.compare_exchange_strong(expected, -1))
        return false;
    learnCandidate.store(-1);
    learnResult.store(learnResultWord(kind, t, key));
    return true;
}

LearnOutcome LearnHandshake::take(const LearnMessage& m, const MapEntries& midiMap, uint32_t nowMs) noexcept
{
    if (m.key < 0 || m.key >= mapKeys)
        return {};
    bool pressed = m.noteOn, edge = true; // a note-on presses, a note-off releases
    if (m.isController)
    {
        auto& last = lastControllerValue[size_t(m.key)];
        const Press p = controllerPress(last, m.value);
        pressed = p == Press::pressed;
        edge = p != Press::none;
        last = uint8_t(m.value);
    }
    const bool noteOff = !m.isController && !m.noteOn;

    const int t = learnTarget.load();
    if (t == -1)
    {
        const int code = midiMap[size_t(m.key)].load();
        if (code < 0)
            return { LearnOutcome::unmapped, -1, kindAbsolute, pressed };
        const int target = mapCodeTarget(code);
        if (target == throwAcidTarget || target == throwDubTarget)
            return edge ? LearnOutcome { LearnOutcome::holdThrow, target, kindAbsolute, pressed } : LearnOutcome {};
        if (noteOff)
            return {};
        return { LearnOutcome::apply, target, mapCodeKind(code), pressed };
    }

    if (noteOff)
        return {};
    if (m.isController && isParameterTarget(t))
        return learnController(t, m, pressed, nowMs);
    // A note, or a controller learned for an action or a slot, binds as it is.
    commit(t, kindAbsolute, m.key);
    return {};
}

LearnOutcome LearnHandshake::learnController(int t, const LearnMessage& m, bool pressed, uint32_t nowMs) noexcept
{
    const int candidate = learnCandidate.load();
    if (candidate < 0 || candidateKey(candidate) != m.key)
    {
        if (!encoderLikeValue(m.value))
        {
            commit(t, kindAbsolute, m.key); // a knob: the value that bound it does not act
            return {};
        }
        learnCandidateTime.store(nowMs);
        learnCandidate.store(candidateWord(m.key, m.value));
        return {};
    }
    // The second value decides; it already acts, as the first turn of the learned control.
    const int kind = encoderKind(candidateValue(candidate), m.value);
    if (!commit(t, kind, m.key))
        return {};
    return { LearnOutcome::apply, t, kind, pressed };
}

bool LearnHandshake::expire(uint32_t nowMs) noexcept
{
    int candidate = learnCandidate.load();
    if (candidate < 0 || nowMs - learnCandidateTime.load() < candidateWaitMs)
        return false;
    int t = learnTarget.load();
    if (t == -1)
        return false; // it waits for a target; a new arm drops it
    if (!learnCandidate.compare_exchange_strong(candidate, -1))
        return false;
    if (!learnTarget.compare_exchange_strong(t, -1))
        return false;
    learnResult.store(learnResultWord(kindAbsolute, t, candidateKey(candidate)));
    return true;
}
} // namespace talvek
