#pragma once
// Runs the built talvek-host with arguments and collects what it printed.

#include <juce_core/juce_core.h>

struct HostResult
{
    int exitCode = -1;
    juce::String output;
};

// A debug build of JUCE announces its version on standard error at start-up; that line is the
// library's, not the host's output.
inline juce::String withoutJuceBanner(const juce::String& text)
{
    return text.startsWith("JUCE v") ? text.fromFirstOccurrenceOf("\n", false, false) : text;
}

// Runs a command line and collects its standard output and error together.
inline HostResult runCommand(const juce::StringArray& cmd, int timeoutMs = 120000)
{
    juce::ChildProcess p;
    HostResult r;
    if (!p.start(cmd, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = withoutJuceBanner(p.readAllProcessOutput());
    if (p.waitForProcessToFinish(timeoutMs))
        r.exitCode = int(p.getExitCode());
    return r;
}

inline HostResult runHost(const juce::StringArray& args, int timeoutMs = 120000)
{
    juce::StringArray cmd;
    cmd.add(TALVEK_HOST_PATH);
    cmd.addArray(args);
    return runCommand(cmd, timeoutMs);
}
