// MIDI learn and the bound controls on the processor: the page's (and the headless host's) learn
// operations, the host-input pass that captures a learn or carries out a binding (audio thread),
// the value a binding gives its parameter, action or slot, and the timer's commit. The rules
// themselves are plain code in midi/ (LearnHandshake, LearnValues, MappedValue, LearnCommit).

#include "midi/LearnCommit.h"
#include "midi/MappedValue.h"
#include "processor/TalvekProcessor.h"

namespace
{
// An integer parameter's plain range, for the rounding a mapped value goes through.
struct ParamRange
{
    const juce::RangedAudioParameter& p;
    float toPlain(float normalised) const { return p.convertFrom0to1(normalised); }
    float toNormalised(float plain) const { return p.convertTo0to1(plain); }
};
} // namespace

juce::uint32 TalvekProcessor::nowMs() const
{
    return msClock ? msClock() : juce::Time::getMillisecondCounter();
}

void TalvekProcessor::learnEvent(const juce::String& op, const juce::String& target)
{
    if (op == "target")
        learn.arm(targetCode(target));
    else if (op == "off")
        learn.arm(-1);
    else if (op == "clear")
        talvek::clearMappedTarget(mapState, targetCode(target));
}

bool TalvekProcessor::learnOrApply(const juce::MidiMessage& m)
{
    talvek::LearnMessage lm;
    lm.isController = m.isController();
    lm.noteOn = m.isNoteOn();
    lm.key = lm.isController ? talvek::controllerKey(m.getChannel(), m.getControllerNumber())
                             : talvek::noteKey(m.getChannel(), m.getNoteNumber());
    lm.value = lm.isController ? m.getControllerValue() : (lm.noteOn ? int(m.getVelocity()) : 0);

    const auto out = learn.take(lm, mapState.midiMap, nowMs());
    switch (out.what)
    {
    case talvek::LearnOutcome::unmapped: return lm.noteOn;
    case talvek::LearnOutcome::holdThrow:
        (out.target == talvek::actionBase + actThrowAcid ? throwAcidHeld : throwDubHeld) = out.pressed;
        break;
    case talvek::LearnOutcome::apply: applyMapped(out.target, out.kind, lm.isController, lm.value, out.pressed); break;
    case talvek::LearnOutcome::nothing: break;
    }
    return false;
}

void TalvekProcessor::applyMapped(int target, int kind, bool isController, int value, bool pressed)
{
    if (talvek::isParameterTarget(target))
    {
        if (target >= paramList.size())
            return;
        const auto& param = *paramList.getUnchecked(target);
        const float pending = housekeeping.pending(target);
        const float current = pending >= 0.0f ? pending : param.getValue();
        if (const auto v = talvek::mappedParamValue(paramKind[size_t(target)], current, kind, isController, value,
                                                    ParamRange { param }))
            housekeeping.setPending(target, *v);
        return;
    }
    if (!pressed)
        return; // a button acts on its press, not on its release
    if (target < talvek::slotBase)
        doAction(target - talvek::actionBase);
    else
        doSlot(target - talvek::slotBase, slotToggle);
}

void TalvekProcessor::commitLearn()
{
    learn.expire(nowMs());
    talvek::commitLearnResult(mapState, learn.takeResult(), [this](int index) { return paramIdAt(index); });
}
