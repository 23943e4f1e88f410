#pragma once
// Runs the built default-project writer and collects what it printed and its exit code.

#include <juce_core/juce_core.h>

struct ToolResult
{
    int exitCode = -1;
    juce::String output;
};

inline ToolResult runTool(const juce::String& preset, const juce::String& out)
{
    juce::ChildProcess p;
    ToolResult r;
    if (!p.start(juce::StringArray { TALVEK_FIRSTPROJECT_TOOL, preset, out },
                 juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = p.readAllProcessOutput();
    if (p.waitForProcessToFinish(60000))
        r.exitCode = int(p.getExitCode());
    return r;
}
