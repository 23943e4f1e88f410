/*
 * Converts the eight roots to a JSON array and back; a longer list loses its tail, as with nine
 * entries.
 */
#include "state/RootSeqJson.h"

#include "state/VarRead.h"

namespace talvek
{
juce::var rootSeqToVar(const RootSeq& seq)
{
    juce::Array<juce::var> out;
    for (const auto root : seq)
        out.add(int(root));
    return out;
}

RootSeq rootSeqFromVar(const juce::var& v)
{
    RootSeq out {};
    for (int k = 0; k < 8; ++k)
        out[size_t(k)] = varIntClamped(entry(v, k), -1, 11, -1);
    return out;
}
} // namespace talvek
