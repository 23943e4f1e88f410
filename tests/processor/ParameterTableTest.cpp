// The parameter table against what is made from it: the tree's parameters, the value cache, the
// index record, and the engine's own knob record.
#include "processor/ParameterTable.h"
#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace
{
using talvek::ParamCache;
using talvek::ParamPtr;

static_assert(std::is_standard_layout_v<ParamCache> && sizeof(ParamCache) % sizeof(ParamPtr) == 0,
              "ParamCache holds value pointers only");
constexpr std::size_t cacheSlots = sizeof(ParamCache) / sizeof(ParamPtr);

std::size_t slotNumber(const ParamCache& cache, const ParamPtr* slot)
{
    return std::size_t(reinterpret_cast<const char*>(slot) - reinterpret_cast<const char*>(&cache)) / sizeof(ParamPtr);
}
} // namespace

TEST(ParameterTable, CachedRowsHoldTheirOwnParametersValue)
{
    TalvekProcessor proc;
    for (const auto& row : talvek::parameterTable())
    {
        const ParamPtr* slot = row.cache.in(proc.cache);
        if (slot == nullptr)
            continue;
        EXPECT_NE(*slot, nullptr) << row.id;
        EXPECT_EQ(*slot, proc.parameters.getRawParameterValue(row.id)) << row.id;
    }
}

// A pointer field added to ParamCache without a row, or two rows naming one field, shows here.
TEST(ParameterTable, EveryCachePointerIsReachedByExactlyOneRow)
{
    ParamCache cache;
    std::vector<int> hits(cacheSlots, 0);
    for (const auto& row : talvek::parameterTable())
        if (const ParamPtr* slot = row.cache.in(cache))
        {
            const std::size_t n = slotNumber(cache, slot);
            ASSERT_LT(n, cacheSlots) << row.id;
            ++hits[n];
        }

    // The kick lane has no level of its own (it plays at full level), so its slot stays empty.
    const std::size_t kickLevel = slotNumber(cache, &cache.laneLevelParams[talvek::laneKick]);
    for (std::size_t n = 0; n < cacheSlots; ++n)
        EXPECT_EQ(hits[n], n == kickLevel ? 0 : 1) << "cache slot " << n;
}

TEST(ParameterTable, IndexRecordFollowsTheLayoutOrder)
{
    TalvekProcessor proc;
    const auto table = talvek::parameterTable();
    ASSERT_EQ(proc.paramList.size(), int(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(proc.paramList[int(i)]->getParameterID(), row.id);
        if (row.index != nullptr)
        {
            EXPECT_EQ(proc.indices.*row.index, juce::int32(i));
        }
        if (row.cache.where == talvek::CacheSlot::Where::laneDensity)
        {
            EXPECT_EQ(proc.indices.laneDensityIndex[std::size_t(row.cache.entry)], juce::int32(i));
        }
    }

    // Nothing in the record is left unfound: a named index that no row fills stays -1.
    static_assert(sizeof(talvek::ParamIndices) % sizeof(juce::int32) == 0);
    const auto* all = reinterpret_cast<const juce::int32*>(&proc.indices);
    for (std::size_t k = 0; k < sizeof(talvek::ParamIndices) / sizeof(juce::int32); ++k)
        EXPECT_GE(all[k], 0) << "index entry " << k;
}

TEST(ParameterTable, AFaderWithoutAParameterHasNoIndex)
{
    TalvekProcessor proc;
    const char* faders[3][8];
    for (std::size_t page = 0; page < 3; ++page)
        for (std::size_t c = 0; c < 8; ++c)
            faders[page][c] = TalvekProcessor::lpFaderIds[page][c];
    faders[1][2] = "nothing";

    talvek::ParamIndices x;
    x.fill(faders);
    EXPECT_EQ(x.lpFaderIndex[1][2], -1);
    EXPECT_EQ(x.lpFaderIndex[1][1], proc.indices.lpFaderIndex[1][1]);
    EXPECT_EQ(x.energyIndex, proc.indices.energyIndex);
}

// The engine keeps its own knob record (ids, ranges, defaults) without the processor; it must
// say what the knob rows say.
TEST(ParameterTable, EngineKnobRecordAgreesWithTheKnobRows)
{
    int knobRows = 0;
    for (const auto& row : talvek::parameterTable())
    {
        if (row.cache.where != talvek::CacheSlot::Where::knob)
            continue;
        ++knobRows;
        const int k = row.cache.entry;
        SCOPED_TRACE(row.id);
        EXPECT_STREQ(talvek::knobIds[k], row.id);
        EXPECT_EQ(talvek::defaultKnobs[k], double(row.defaultValue));
        EXPECT_FLOAT_EQ(float(talvek::knobRanges[k].min), row.minValue);
        EXPECT_FLOAT_EQ(float(talvek::knobRanges[k].max), row.maxValue);
        EXPECT_EQ(talvek::knobRanges[k].integral, row.kind != talvek::ParamKind::floating);
    }
    EXPECT_EQ(knobRows, talvek::numKnobs);
}
