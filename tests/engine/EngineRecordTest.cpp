// The engine's results against recorded ones: for a table of seeds, knob sets and step counts,
// the latents, the pattern, and where a run of mutations and drift events leaves the latents,
// the change counters and the random state, each hashed into one line of
// tests/fixtures/engine/results.tsv. Work that makes mutation or drift cheaper must land every
// run exactly where it landed before, draw for draw.
//
// TALVEK_RECORD_ENGINE_RESULTS=1 writes the file anew, for a change meant to alter the results.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace talvek;

namespace
{
struct Hash
{
    uint64_t h = 1469598103934665603ull; // FNV-1a

    void bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void add(int64_t v) { bytes(&v, sizeof v); }
    void add(double v) { bytes(&v, sizeof v); } // the bits: -0.0 and 0.0 differ
};

void addLatents(Hash& h, const Latents& lat)
{
    for (const Latent& l : lat)
        for (double v : l.v)
            h.add(v);
}

void addAcid(Hash& h, const AcidRow& row)
{
    for (const AcidStep& s : row)
        for (int64_t v : { int64_t(s.on), int64_t(s.note), int64_t(s.oct), int64_t(s.acc), int64_t(s.slide) })
            h.add(v);
}

void addPattern(Hash& h, const Pattern& p)
{
    h.add(int64_t(p.len));
    h.add(int64_t(p.dubLen));
    h.add(int64_t(p.scaleCount));
    h.add(int64_t(p.scale[0] * 100 + p.scale[p.scaleCount - 1]));
    addAcid(h, p.acid);
    addAcid(h, p.acid2);
    for (const DubStep& s : p.dub)
        for (int64_t v : { int64_t(s.on), int64_t(s.move), int64_t(s.spreadOct) })
            h.add(v);
    for (const BassStep& s : p.bass)
        for (int64_t v : { int64_t(s.on), int64_t(s.degree), int64_t(s.len), int64_t(s.alt) })
            h.add(v);
    for (const PercStep& s : p.perc)
        for (int64_t v : { int64_t(s.hat), int64_t(s.rim), int64_t(s.openPos) })
            h.add(v);
}

void addEngine(Hash& h, const Engine& e)
{
    addLatents(h, e.lat);
    for (int32_t g : e.gen)
        h.add(int64_t(g));
    h.add(int64_t(e.rng));
}

std::string hex(uint64_t v)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

struct KnobSet
{
    const char* name;
    std::vector<std::pair<int, double>> set;
    bool overrides; // hand edits on both rows, rotated with the offsets
};

// Every generator rule the mutation and drift loops pass through: the five algorithms, rotation,
// chord spread, sub follow, the six bass styles, the offbeat feel, a chord row of its own length,
// and every line silent (each call runs all its tries).
const std::vector<KnobSet> knobSets = {
    { "default", {}, false },
    { "silent", { { kDensity, 0 }, { kDubDensity, 0 }, { kAcid2Density, 0 }, { kBassDensity, 0 }, { kPercDensity, 0 } }, false },
    { "walk-rotated", { { kAlgo, 1 }, { kAcidOffset, 5 }, { kDubOffset, 3 }, { kDubSteps, 12 }, { kBassStyle, 1 } }, true },
    { "arp-spread", { { kAlgo, 2 }, { kDubSpread, 3 }, { kSubFollow, 1 }, { kColor, 0.8 }, { kBassStyle, 4 }, { kAcid2Density, 0.8 }, { kScale, 6 } }, false },
    { "call-pedal", { { kAlgo, 3 }, { kBassStyle, 0 }, { kBassDensity, 1 }, { kFeel, 1 }, { kDubSteps, 24 }, { kRange, 1 } }, true },
    { "motif-psy", { { kAlgo, 4 }, { kCell, 3 }, { kBassStyle, 5 }, { kDubDensity, 1 }, { kDensity, 1 }, { kIdiom, 0 }, { kScale, 4 } }, false },
    { "gallop-roll", { { kBassStyle, 3 }, { kBassDensity, 0.8 }, { kDubSpread, 1 }, { kSubFollow, 1 }, { kAcidOffset, 2 }, { kScale, 2 } }, true },
};

const uint32_t seeds[] = { 7, 20951, 424242 };
const int stepCounts[] = { 5, 16, 32 };

Overrides handEdits()
{
    Overrides o {};
    o.acid[0] = -1, o.acid[3] = 1, o.acid[9] = 1, o.acid[30] = -1;
    o.acc[3] = 1, o.acc[9] = -1;
    o.dub[1] = 1, o.dub[4] = -1, o.dub[17] = 1;
    return o;
}

// One line of results for a case: the seed's latents, the pattern it plays, then the engine
// after mutations and after drift events (wander and pull, with and without acid 2).
std::string runCase(uint32_t seed, const KnobSet& set, int steps)
{
    Knobs k = defaultKnobs;
    for (const auto& [index, value] : set.set)
        k[index] = value;
    k[kSteps] = steps;

    Hash lat, pat, mut, drift;
    addLatents(lat, makeLatents(seed));

    Engine e = test::seededEngine(seed * 3 + 1, seed, k);
    if (set.overrides)
        e.ovr = e.homeOvr = handEdits();
    addPattern(pat, computePattern(e.lat, k, &e.ovr));

    for (int i = 0; i < 12; ++i)
    {
        e.mutate(k, steps);
        addEngine(mut, e);
    }
    addPattern(mut, computePattern(e.lat, k, &e.ovr));

    // Wander far from home first, then drift with a strong pull.
    const struct
    {
        bool acid2;
        double drift, gravity;
        int ticks;
    } runs[] = { { false, 1.0, 0.0, 10 }, { true, 0.7, 0.3, 10 }, { true, 1.0, 1.0, 12 }, { false, 0.4, 1.0, 8 } };
    for (const auto& r : runs)
        for (int t = 0; t < r.ticks; ++t)
        {
            e.driftTick(k, r.acid2, r.drift, r.gravity, steps);
            addEngine(drift, e);
        }
    addPattern(drift, computePattern(e.lat, k, &e.ovr));

    std::ostringstream line;
    line << seed << '\t' << set.name << '\t' << steps << '\t' << hex(lat.h) << '\t' << hex(pat.h) << '\t'
         << hex(mut.h) << '\t' << hex(drift.h) << '\t' << e.rng << '\t' << test::genSum(e);
    return line.str();
}

std::string caseKey(const std::string& line)
{
    // seed, knob set and steps: the first three columns
    std::size_t p = 0;
    for (int i = 0; i < 3 && p != std::string::npos; ++i)
        p = line.find('\t', p + 1);
    return line.substr(0, p);
}

const char* const header =
    "# seed\tknobs\tsteps\tlatents\tpattern\tafter mutate\tafter drift\trng\tchanges (FNV-1a 64 hashes)";

TEST(EngineRecord, MutationAndDriftLandWhereTheyLandedBefore)
{
    const std::string path = std::string(TALVEK_SOURCE_DIR) + "/tests/fixtures/engine/results.tsv";
    std::vector<std::string> now;
    for (uint32_t seed : seeds)
        for (const KnobSet& set : knobSets)
            for (int steps : stepCounts)
                now.push_back(runCase(seed, set, steps));

    if (const char* rec = std::getenv("TALVEK_RECORD_ENGINE_RESULTS"); rec != nullptr && std::strcmp(rec, "1") == 0)
    {
        std::ofstream out(path);
        out << header << '\n';
        for (const auto& l : now)
            out << l << '\n';
        GTEST_SKIP() << "recorded " << now.size() << " cases into " << path;
    }

    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::map<std::string, std::string> recorded;
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '#')
            recorded[caseKey(l)] = l;
    ASSERT_EQ(recorded.size(), now.size()) << "cases in " << path;
    for (const auto& l : now)
    {
        const auto it = recorded.find(caseKey(l));
        ASSERT_NE(it, recorded.end()) << caseKey(l) << " is not recorded";
        EXPECT_EQ(it->second, l) << "columns: latents, pattern, after mutate, after drift, rng, changes";
    }
}
} // namespace
