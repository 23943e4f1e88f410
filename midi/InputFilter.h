#pragma once
// Which incoming messages an input's filter mask lets through. A mask has one bit per kind of
// message that a cleared bit removes: notes (note off, note on and poly pressure), controllers,
// and the clock (tick, start, continue, stop). Everything else, and every message of an input
// that has no stored mask, always passes: a mask is there to keep a keyboard's notes or a drum
// machine's clock away from the instrument, not to hide what no switch on the page names.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace talvek
{
constexpr int32_t inputPassesNotes = 1;
constexpr int32_t inputPassesControllers = 2;
constexpr int32_t inputPassesClock = 4;

// The mask bit that decides a message with this status byte, 0 for one no mask removes.
int32_t inputMaskBit(juce::uint8 status) noexcept;

// Whether the message (its raw bytes, status first) from the input named source reaches the
// instrument, with the stored names and their parallel masks. No allocation, no lock: the
// caller holds whatever guards the lists.
bool inputPasses(const juce::String& source, const juce::uint8* data, int size, const juce::StringArray& names,
                 const juce::Array<int32_t>& masks) noexcept;
} // namespace talvek
