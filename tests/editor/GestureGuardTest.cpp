// Change gestures reach the host in pairs whatever the page sends, and an editor that goes
// mid-drag ends what it opened.
#include "editor/GestureGuard.h"
#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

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
        talvek::GestureGuard guard;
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
