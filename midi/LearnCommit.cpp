/*
 * Rewrites entries by scanning the whole map for a target, and raises the counters only after the
 * entries have changed.
 */
#include "midi/LearnCommit.h"

#include "midi/LearnValues.h"

namespace talvek
{
namespace
{
void unbind(MapState& map, int target) noexcept
{
    for (auto& entry : map.midiMap)
        if (const int code = entry.load(); code >= 0 && mapCodeTarget(code) == target)
            entry.exchange(-1);
}
} // namespace

void commitLearnResult(MapState& map, int32_t resultWord, const ParamName& paramId)
{
    if (resultWord < 0)
        return;
    const int target = resultTarget(resultWord), key = resultKey(resultWord), kind = resultKind(resultWord);
    if (key >= mapKeys)
        return;
    // Must come before the store: run afterwards, it would erase the new binding too.
    unbind(map, target);
    // Kind 1 with target 5 stores 1 * 512 + 5 = 517.
    map.midiMap[size_t(key)].exchange(kind * kindStride + target);
    map.lastLearned = targetString(target, paramId) + "|" + keyString(key, kind);
    map.learnCounter.fetch_add(1);
    map.mapRevision.fetch_add(1);
}

void clearMappedTarget(MapState& map, int target)
{
    if (target == -1)
        return;
    unbind(map, target);
    map.mapRevision.fetch_add(1);
}
} // namespace talvek
