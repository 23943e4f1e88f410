#pragma once
// The root sequence list: exactly eight integers, -1 for an empty entry, else a root 0..11.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace talvek
{
using RootSeq = std::array<int32_t, 8>;

juce::var rootSeqToVar(const RootSeq& seq);
// Entries limited to -1..11 (every negative value is empty); missing entries, and every entry
// of a value that is no array, are empty.
RootSeq rootSeqFromVar(const juce::var& v);
} // namespace talvek
