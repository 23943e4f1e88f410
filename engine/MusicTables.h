#pragma once
// The generator's music tables: scales, chord shapes and the gate weights of the acid and chord
// feels. Every weight is a double so the generator's comparisons give the same answer on every
// compiler and processor.

#include <array>

namespace talvek
{
constexpr int numScales = 7;
constexpr int numChords = 4;
constexpr int numFeels = 6;
constexpr int numDubFeels = 4;

// Semitone offsets above the root; rows shorter than 7 are padded with 0 (see scaleLen).
extern const std::array<std::array<int, 7>, numScales> scales;
extern const std::array<int, numScales> scaleLen;

// Chord shapes as semitones above the chord root; rows padded with 0 (see chordLen).
extern const std::array<std::array<int, 5>, numChords> chords;
extern const std::array<int, numChords> chordLen;

// Acid gate weight by feel and step mod 16.
extern const std::array<std::array<double, 16>, numFeels> feelW;
// Chord gate weight by chord feel and step mod 16.
extern const std::array<std::array<double, 16>, numDubFeels> dubFeelW;

// Scale index of the chord root a later segment may move to.
extern const std::array<int, 6> dubMoves;
// Octave offsets of the chord-stab spread.
extern const std::array<int, 4> spreadOcts;
} // namespace talvek
