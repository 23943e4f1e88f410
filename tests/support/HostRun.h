#pragma once
// Runs the built talvek-host with arguments and collects what it printed.

#include <juce_core/juce_core.h>

struct HostResult
{
    int exitCode = -1;
    juce::String output;
};

// A debug build of JUCE announces its version on standard error at start-up, and reports its
// own assertions there ("JUCE Assertion failure in ...", e.g. when the machine has no MIDI
// sequencer to open); those lines are the library's, not the host's output.
inline juce::String withoutJuceNotes(const juce::String& text)
{
    const auto body = text.startsWith("JUCE v") ? text.fromFirstOccurrenceOf("\n", false, false) : text;
    if (!body.contains("JUCE Assertion failure in "))
        return body;
    juce::StringArray kept;
    for (const auto& line : juce::StringArray::fromLines(body))
        if (!line.startsWith("JUCE Assertion failure in "))
            kept.add(line);
    return kept.joinIntoString("\n");
}

// Runs a command line and collects its standard output and error together.
inline HostResult runCommand(const juce::StringArray& cmd, int timeoutMs = 120000)
{
    juce::ChildProcess p;
    HostResult r;
    if (!p.start(cmd, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    r.output = withoutJuceNotes(p.readAllProcessOutput());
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
