#pragma once
// The UI store's forms: the chunk's "ui" object that replaces the whole store, the project's
// "ui" object without the per-user keys, and the entries a project merges into the store.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace talvek
{
// Keys of a store or project object beyond this many are not read; the page keeps a few dozen.
constexpr int maxStoreKeys = 4096;

// "talv.view", "talv.help" and "talv.theme": the user's, never written into projects nor taken
// from them.
bool isPerUserKey(const juce::String& key);

// A new store from the chunk's "ui" object: every property in order, its value as text. Empty
// for a value that is no object.
juce::DynamicObject::Ptr uiStoreFromVar(const juce::var& ui);

// The project's "ui" object: the store's properties in order, without the per-user keys.
juce::var projectUiToVar(const juce::var& store);

using UiEntries = std::vector<std::pair<juce::Identifier, juce::String>>;
// What a project merges into the store: the properties of "ui", then of "store" (older files
// written by the page), without the per-user keys; strings as they are, other values as their
// one-line JSON text. A value that is no object gives nothing.
UiEntries uiEntriesFromProject(const juce::var& ui, const juce::var& store);
} // namespace talvek
