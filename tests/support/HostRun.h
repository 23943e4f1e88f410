#pragma once
// Runs the built talvek-host with arguments and collects what it printed.

#include <juce_core/juce_core.h>

struct HostResult
{
    int exitCode = -1;
    juce::String output;
};

inline HostResult runHost(const juce::StringArray& args, int timeoutMs = 120000)
{
    juce::StringArray cmd;
    cmd.add(TALVEK_HOST_PATH);
    cmd.addArray(args);
    juce::ChildProcess p;
    HostResult r;
    if (!p.start(cmd, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = p.readAllProcessOutput();
    if (p.waitForProcessToFinish(timeoutMs))
        r.exitCode = int(p.getExitCode());
    return r;
}
