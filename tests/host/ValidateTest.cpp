// The validator's checks: a well-behaved instrument passes each, and each fault they claim to
// catch makes exactly its check fail. The built talvek-host runs them on the real processor.
#include "host/FaultyProcessor.h"
#include "host/Validate.h"
#include "support/HostRun.h"

#include <gtest/gtest.h>

namespace
{
// Each call of the returned factory builds a new FaultyProcessor, so a check that opens several
// instances meets the same fault in every one. The fault value is captured by copy, so the factory
// stays usable after this function has returned.
validate::Factory faulty(int faults)
{
    return [faults] { return std::make_unique<FaultyProcessor>(faults); };
}

// Cuts the repeat count and the durations so that the whole set of checks runs quickly; options
// not set here keep their defaults.
validate::Options quick()
{
    validate::Options o;
    o.openCloseCount = 2;
    o.secondsPerBlockSize = 0.01;
    o.threadSeconds = 0.2;
    return o;
}
} // namespace

TEST(Validate, AWellBehavedInstrumentPassesEveryCheck)
{
    std::vector<validate::Result> results;
    const bool ok = validate::runAll(faulty(FaultyProcessor::none), quick(), [&](const auto& r) { results.push_back(r); });
    EXPECT_TRUE(ok);
    // The callback receives one result per check, and the skipped editor check counts too, so a
    // check added to runAll changes this number. Together with ok being true above, it also shows
    // that a skip does not make the run fail.
    ASSERT_EQ(results.size(), 9u);
    for (const auto& r : results)
    {
        // The editor check needs the message loop on another thread than the checks.
        const auto want = r.name == "editor while audio runs" ? validate::Result::skip : validate::Result::pass;
        EXPECT_EQ(r.outcome, want) << validate::format(r);
    }
}

TEST(Validate, EachFaultFailsItsCheck)
{
    struct Case
    {
        int fault;
        // The checks take different extra arguments, such as a sample rate or a flag, so each row
        // wraps its call in a lambda to give them all one signature.
        std::function<validate::Result(const validate::Factory&, const validate::Options&)> check;
        const char* detail; // part of the failure's text
    };
    // nanOutput appears three times because three different checks have to notice bad output on
    // their own. The detail text ties the failure to its cause: largeBlockNaN must be reported for
    // a block of 1024 after preparing for 256.
    const Case cases[] = {
        { FaultyProcessor::nanOutput, [](auto& f, auto& o) { return validate::processing(f, o, 48000.0); }, "1 non-finite" },
        { FaultyProcessor::subnormalOutput, [](auto& f, auto& o) { return validate::processing(f, o, 96000.0); }, "1 subnormal" },
        { FaultyProcessor::largeBlockNaN, [](auto& f, auto& o) { return validate::processing(f, o, 44100.0); }, "1024-sample block after preparing for 256" },
        { FaultyProcessor::nanOutput, [](auto& f, auto& o) { return validate::openClose(f, o); }, "non-finite" },
        { FaultyProcessor::nanOutput, [](auto& f, auto& o) { return validate::parametersFromThread(f, o); }, "non-finite" },
        { FaultyProcessor::stateCounter, [](auto& f, auto& o) { return validate::stateRoundTrip(f, o, false); }, "saved again" },
        { FaultyProcessor::stateDropsMode, [](auto& f, auto& o) { return validate::stateRoundTrip(f, o, true); }, "'Mode'" },
        { FaultyProcessor::lossyText, [](auto& f, auto& o) { return validate::parameterText(f, o); }, "'Bad'" },
    };
    for (const auto& c : cases)
    {
        const auto r = c.check(faulty(c.fault), quick());
        EXPECT_EQ(r.outcome, validate::Result::fail) << validate::format(r);
        EXPECT_TRUE(r.detail.contains(c.detail)) << validate::format(r);
        // The same check passes without the fault.
        const auto clean = c.check(faulty(FaultyProcessor::none), quick());
        // Same options and same arguments as above, so the failure can only have come from the
        // fault.
        EXPECT_EQ(clean.outcome, validate::Result::pass) << validate::format(clean);
    }
}

TEST(Validate, NoInstanceIsAFailureNotACrash)
{
    // The factory succeeds but hands out a null pointer, as when no processor can be made. Results
    // may then be fail or skip, but a pass would mean that a check claimed success without an
    // instance.
    const validate::Factory nothing = [] { return std::unique_ptr<juce::AudioProcessor>(); };
    std::vector<validate::Result> results;
    EXPECT_FALSE(validate::runAll(nothing, quick(), [&](const auto& r) { results.push_back(r); }));
    for (const auto& r : results)
        EXPECT_NE(r.outcome, validate::Result::pass) << validate::format(r);
}

TEST(Validate, HostCommandOnTheProcessor)
{
    const auto r = runHost({ "validate", "--no-editor" }, 600000);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.output.contains("SKIP editor while audio runs")) << r.output;
    // A lower bound, so that further lines of output do not break the test.
    EXPECT_EQ(juce::StringArray::fromLines(r.output).size() >= 10, true) << r.output;
    EXPECT_NE(runHost({ "validate", "--plugin", "/nonexistent/TALVEK.vst3", "--no-editor" }).exitCode, 0);
}
