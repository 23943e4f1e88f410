/*
 * Derives parameter indices from table positions in one pass, matching the Launchpad faders by id
 * text; whatever no row claims stays at -1.
 */
#include "processor/ParamIndices.h"

#include "processor/ParameterTable.h"

#include <string_view>

namespace talvek
{
void ParamIndices::fill(const char* const (&faderIds)[3][8])
{
    *this = {};
    // The reset above leaves these arrays at zero, and 0 is a real index (the algo row), so they
    // need -1 explicitly.
    laneDensityIndex.fill(-1);
    for (auto& page : lpFaderIndex)
        page.fill(-1);

    // A row's position in the table is its parameter index.
    const auto table = parameterTable();
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const ParamRow& row = table[i];
        const auto index = juce::int32(i);
        if (row.index != nullptr)
            this->*row.index = index;
        if (row.cache.where == CacheSlot::Where::laneDensity)
            laneDensityIndex[std::size_t(row.cache.entry)] = index;
        for (std::size_t page = 0; page < 3; ++page)
            for (std::size_t c = 0; c < 8; ++c)
                if (std::string_view(faderIds[page][c]) == row.id)
                    lpFaderIndex[page][c] = index;
    }
}
} // namespace talvek
