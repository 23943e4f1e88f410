#pragma once
// The upper halves of the AVX registers, as the audio thread finds them at a block's start.
//
// The voices and effects are built as legacy SSE code and call libm functions that use VEX
// (AVX) encodings. When code that ran before the block on the same thread (a host's, another
// plug-in's) leaves the upper halves of the YMM registers dirty, CPUs with a transition penalty
// or a false dependency on those halves run every such loop several times slower. Clearing the
// state once at block entry removes that.

namespace talvek::dsp
{
// Clears the upper halves of the vector registers (vzeroupper) on machines with AVX; nothing
// elsewhere. The check for AVX is made once, before main. Real-time safe: one instruction.
void clearUpperVectorState() noexcept;

// True when the CPU has AVX (and so clearUpperVectorState does something).
bool hasAvx() noexcept;
} // namespace talvek::dsp
