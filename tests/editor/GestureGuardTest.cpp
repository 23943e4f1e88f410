// Change gestures reach the host in pairs whatever the page sends, and an editor that goes
// mid-drag ends what it opened.
#include "editor/GestureGuard.h"
#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What a host records: each gesture begin and end, with the parameter's index.
struct GestureLog final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int i) override
    {
        events.push_back("begin " + std::to_string(i));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int i) override
    {
        events.push_back("end " + std::to_string(i));
    }
    std::vector<std::string> events;

    // The events of parameter i alone.
    std::vector<std::string> of(int i) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.substr(e.find(' ') + 1) == std::to_string(i))
                out.push_back(e);
        return out;
    }
};

juce::AudioProcessorParameter& param(TalvekProcessor& p, int i)
{
    return *p.getParameters()[i];
}
} // namespace

TEST(GestureGuard, BeginsAndEndsInPairsWhateverThePageSends)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    TalvekProcessor proc;
    GestureLog log;
    proc.addListener(&log);
    {
        talvek::GestureGuard guard(proc.hostGestures);
        struct Step
        {
            int param;
            bool on;
        };
        // begin, begin again, end, end again; an end never begun; two parameters at once
        const Step steps[] = { { 3, true }, { 3, true }, { 3, false }, { 3, false }, { 5, false },
                               { 5, true }, { 7, true }, { 5, false } };
        for (const auto& s : steps)
            guard.set(param(proc, s.param), s.on);
        EXPECT_TRUE(guard.isOpen(param(proc, 7)));
        EXPECT_FALSE(guard.isOpen(param(proc, 5)));
        EXPECT_EQ(log.events, (std::vector<std::string> { "begin 3", "end 3", "begin 5", "begin 7", "end 5" }));
    }
    // The guard went with parameter 7 still held: its gesture ends, once.
    EXPECT_EQ(log.events.back(), "end 7");
    EXPECT_EQ(log.events.size(), 6u);
    proc.removeListener(&log);
}

// The instrument's own values (a learned controller's or a landing preset's pending value, a
// project load) reach the host as gestures of their own, except while the page drags that
// parameter: then they go into the drag's gesture, which the page alone ends. A gesture of their
// own would begin a second time inside the drag, and the host would take its end for the drag's.
TEST(GestureGuard, TheInstrumentsOwnValuesGoIntoAnOpenDrag)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    struct Case
    {
        const char* how;
        bool dragging;
        std::function<void(TalvekProcessor&, int, float)> send;
    };
    const auto pending = [](TalvekProcessor& p, int i, float v) {
        p.housekeeping.setPending(i, v);
        p.timerCallback();
    };
    const auto project = [](TalvekProcessor& p, int i, float v) {
        juce::var text = p.getProject();
        auto& param = *p.getParameters()[i];
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(&param);
        text["params"].getDynamicObject()->setProperty(ranged->getParameterID(), ranged->convertFrom0to1(v));
        ASSERT_TRUE(p.loadProject(text));
    };
    const Case cases[] = { { "pending value", false, pending }, { "pending value", true, pending },
                           { "project load", false, project }, { "project load", true, project } };
    for (const auto& c : cases)
    {
        TalvekProcessor proc;
        const int i = proc.getParameters().indexOf(proc.parameters.getParameter("density"));
        ASSERT_GE(i, 0);
        const auto begin = "begin " + std::to_string(i), end = "end " + std::to_string(i);
        GestureLog log;
        proc.addListener(&log);
        {
            talvek::GestureGuard guard(proc.hostGestures);
            if (c.dragging)
                guard.set(param(proc, i), true);
            c.send(proc, i, 0.25f);
            EXPECT_NEAR(param(proc, i).getValue(), 0.25f, 1e-6f) << c.how;
            const auto want = c.dragging ? std::vector<std::string> { begin } : std::vector<std::string> { begin, end };
            EXPECT_EQ(log.of(i), want) << c.how << (c.dragging ? " while dragging" : "");
            if (c.dragging)
                guard.set(param(proc, i), false);
        }
        EXPECT_EQ(log.of(i), (std::vector<std::string> { begin, end })) << c.how;
        EXPECT_FALSE(proc.hostGestures.isOpen(param(proc, i)));
        proc.removeListener(&log);
    }
}
