#pragma once
// Sets a processor parameter by its plain value (a choice by its index), as the host would.

#include <juce_audio_processors/juce_audio_processors.h>

inline void setPlain(juce::AudioProcessorValueTreeState& tree, const char* id, float plain)
{
    auto* p = tree.getParameter(id);
    jassert(p != nullptr);
    if (p != nullptr)
        p->setValueNotifyingHost(p->convertTo0to1(plain));
}
