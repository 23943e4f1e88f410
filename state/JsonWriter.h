#pragma once
// Writes a var tree as JSON text straight into one growing buffer, in exactly the form JUCE's own
// writer gives (its spacing, escapes and number forms), without its per-character strings and
// its stream of small writes: a full state's chunk holds about half a megabyte of it.

#include <juce_core/juce_core.h>

#include <string>

namespace talvek
{
struct JsonLayout
{
    bool multiLine = false; // one value a line, indented by two spaces a level
    const char* newLine = "\r\n";
    int decimalPlaces = 21; // for numbers between 1e-5 and 1e6; see JsonText.cpp
};

// Appends v's JSON text to out.
void appendJson(std::string& out, const juce::var& v, const JsonLayout& layout);

// Appends d as the JSON writer spells it (finite d only).
void appendJsonNumber(std::string& out, double d, int decimalPlaces);
} // namespace talvek
