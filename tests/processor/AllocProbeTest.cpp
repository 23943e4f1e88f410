// The real-time gate: after a warm-up, processBlock (with the host's automation and MIDI input
// of the block) allocates nothing, frees nothing and enters no blocking lock, in every scene, at
// 44.1, 48 and 96 kHz and block sizes 1 to 8192. Prints one table row per case, and for a failing
// row the call stacks of what it caught. Built with RealtimeSanitizer, the same scenes run with
// the block marked non-blocking and the sanitizer reports the first violation.
#include "support/AllocProbe.h"
#include "support/AllocProbeScenes.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace talvek::test;

namespace
{
constexpr double warmUpSeconds = 1.0;
const std::vector<double> sampleRates { 44100.0, 48000.0, 96000.0 };
const std::vector<int> blockSizes { 1, 7, 64, 128, 512, 1024, 4096, 8192 };
// AddressSanitizer and ThreadSanitizer builds run many times slower and count nothing: a corner
// of the table, shorter.
const std::vector<double> sanitizedRates { 48000.0 };
const std::vector<int> sanitizedBlocks { 1, 64, 8192 };
constexpr double sanitizedTime = 0.25;

// Keeps the compiler from eliding the self-test's allocations.
void* volatile sink = nullptr;

struct Row
{
    ProbeCounts counts;
    std::vector<ProbeEvent> events;
};

std::unique_ptr<TalvekProcessor> makeProcessor(bool standalone)
{
    std::optional<ScopedWrapperType> type;
    if (standalone)
        type.emplace(juce::AudioProcessor::wrapperType_Standalone);
    return std::make_unique<TalvekProcessor>();
}

Row probeScene(const Scene& scene, double sr, int block, double timeScale)
{
    const auto procPtr = makeProcessor(scene.standalone);
    TalvekProcessor& proc = *procPtr;
    SceneHost host(proc, sr, block);
    if (scene.setup)
        scene.setup(host);
    const auto plain = [](auto&& fn) { fn(); };
    const juce::int64 warmBlocks = juce::jmax<juce::int64>(4, juce::int64(timeScale * warmUpSeconds * sr / block));
    const juce::int64 blocks = juce::jmax<juce::int64>(8, juce::int64(timeScale * scene.seconds * sr / block));
    while (host.blocks < warmBlocks)
        renderBlock(host, scene, plain);

    resetProbe();
    ProbeCounts total;
    const auto probed = [&total](auto&& fn) { total += probeDuring(fn); };
    for (juce::int64 b = 0; b < blocks; ++b)
        renderBlock(host, scene, probed);
    Row row { total, total.total() > 0 ? probeEvents() : std::vector<ProbeEvent> {} };
    proc.releaseResources();
    return row;
}

class AllocProbe : public testing::TestWithParam<int>
{
};
} // namespace

TEST_P(AllocProbe, ProcessBlockAllocatesNothingAfterWarmUp)
{
    // Under AddressSanitizer or ThreadSanitizer nothing is counted, but the scenes still run so
    // the sanitizer sees every path they take.
    const bool counted = probeAvailable() && !realtimeSanitized;
    const bool full = counted || realtimeSanitized; // RealtimeSanitizer is cheap: the whole table
    const Scene scene = probeScenes()[size_t(GetParam())];
    std::printf("%-24s %8s %6s %12s %6s %6s\n", "scene", "rate", "block", "allocations", "frees", "locks");
    for (double sr : full ? sampleRates : sanitizedRates)
        for (int block : full ? blockSizes : sanitizedBlocks)
        {
            const Row row = probeScene(scene, sr, block, full ? 1.0 : sanitizedTime);
            if (realtimeSanitized)
                std::printf("%-24s %8.0f %6d   no RealtimeSanitizer report\n", scene.name, sr, block);
            else if (!counted)
                std::printf("%-24s %8.0f %6d   not counted (sanitizer build)\n", scene.name, sr, block);
            else
                std::printf("%-24s %8.0f %6d %12ld %6ld %6ld\n", scene.name, sr, block, row.counts.allocations,
                            row.counts.frees, row.counts.locks);
            EXPECT_EQ(row.counts.total(), 0) << scene.name << " at " << sr << " Hz, block " << block;
            // What was caught, by the code that asked, with the stack of the first of each kind.
            std::map<std::string, const ProbeEvent*> bySite;
            for (const auto& e : row.events)
                bySite.emplace(e.kind + " in " + e.site(), &e);
            for (const auto& [site, e] : bySite)
            {
                std::string stack;
                for (size_t f = 0; f < e->frames.size() && f < 12; ++f)
                    stack += "\n      " + e->frames[f];
                ADD_FAILURE() << "  " << site << stack;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Scenes, AllocProbe, testing::Range(0, int(probeScenes().size())),
                         [](const testing::TestParamInfo<int>& info) {
                             std::string name = probeScenes()[size_t(info.param)].name;
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The probe itself: it sees an allocation, a free and a lock inside a scope and nothing outside.
TEST(AllocProbeSelf, CountsOnlyInsideAScopeOnThisThread)
{
    if (!probeAvailable())
        GTEST_SKIP() << "probe off in this build";
    std::mutex m;
    const auto counts = probeDuring([&] {
        auto* p = new std::vector<int>(3);
        sink = p;
        delete p;
        void* raw = std::malloc(10);
        sink = raw;
        std::free(raw);
        const std::lock_guard<std::mutex> lock(m);
    });
    EXPECT_EQ(counts.allocations, 3); // the vector object, its storage, the malloc
    EXPECT_EQ(counts.frees, 3);
    EXPECT_EQ(counts.locks, 1);
    const auto events = probeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events[0].kind.find("operator new"), std::string::npos);
    // Named by the code that asked (the test body's lambda), not by the allocator.
    EXPECT_NE(events[0].site().find("AllocProbeSelf"), std::string::npos) << events[0].site();

    // Only a marked thread counts: the same work on an unmarked one is not the audio thread's.
    resetProbe();
    const auto allocate = [] {
        auto* p = new int(2);
        sink = p;
        delete p;
    };
    std::thread(allocate).join();
    EXPECT_EQ(probeCounts().total(), 0);
    std::thread([&] {
        const ProbeScope marked;
        allocate();
    }).join();
    EXPECT_EQ(probeCounts().allocations, 1);
    EXPECT_EQ(probeCounts().frees, 1);
}

// Under RealtimeSanitizer the probed region is real-time code: an allocation in it stops the run.
TEST(AllocProbeSelf, RealtimeSanitizerStopsAnAllocationInTheBlock)
{
    if (!realtimeSanitized)
        GTEST_SKIP() << "built without RealtimeSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(probeDuring([] { sink = std::malloc(16); }), "RealtimeSanitizer");
}
