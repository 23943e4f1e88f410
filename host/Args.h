#pragma once
// Minimal command-line reading for talvek-host: "--name value" options and bare words.

#include <juce_core/juce_core.h>

struct Args
{
    juce::StringArray words;
    juce::StringPairArray options; // "--seed 5" -> seed = 5; a bare flag -> "1"

    Args(int argc, char** argv, const juce::StringArray& flags)
    {
        for (int i = 1; i < argc; ++i)
        {
            const juce::String a = juce::String::fromUTF8(argv[i]);
            if (a.startsWith("--"))
            {
                const auto name = a.substring(2);
                if (flags.contains(name) || i + 1 >= argc)
                    options.set(name, "1");
                else
                    options.set(name, juce::String::fromUTF8(argv[++i]));
            }
            else
                words.add(a);
        }
    }

    bool has(const juce::String& name) const { return options.containsKey(name); }
    juce::String get(const juce::String& name, const juce::String& fallback = {}) const
    {
        return has(name) ? options[name] : fallback;
    }
    double number(const juce::String& name, double fallback) const
    {
        return has(name) ? options[name].getDoubleValue() : fallback;
    }
};
