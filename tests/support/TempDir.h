#pragma once
// A fresh folder for one test, removed afterwards. CTest runs test processes side by side, so the
// name must be unique across processes, not just "the next free name", which two processes can
// pick at the same moment.

#include <juce_core/juce_core.h>

namespace talvek::test
{
struct TempDir
{
    explicit TempDir(const char* prefix = "talvek-test")
        : dir(juce::File::getSpecialLocation(juce::File::tempDirectory)
                  .getChildFile(juce::String(prefix) + "-" + juce::Uuid().toString()))
    {
        dir.createDirectory();
    }
    ~TempDir() { dir.deleteRecursively(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }
    juce::String path(const char* name) const { return dir.getChildFile(name).getFullPathName(); }
    juce::MemoryBlock bytes(const char* name) const
    {
        juce::MemoryBlock mb;
        dir.getChildFile(name).loadFileAsData(mb);
        return mb;
    }

    juce::File dir;
};
} // namespace talvek::test
