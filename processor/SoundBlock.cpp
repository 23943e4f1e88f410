// The sound half of block processing: sound settings per block, then drums, voices, effects,
// master, meters and the recorder feed.
#include "processor/TalvekProcessor.h"

void TalvekProcessor::readSound(double bpm)
{
    juce::ignoreUnused(bpm);
}

void TalvekProcessor::renderSound(juce::AudioBuffer<float>& buffer, int numSamples)
{
    juce::ignoreUnused(numSamples);
    buffer.clear();
}
