#pragma once
// talvek-host bridge run as a script: input lines in, the output lines parsed, in a HOME of its
// own (also the working folder), standalone on a clock from "now" unless "--plain" is given.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace bridgetest
{
struct BridgeOutput
{
    int exitCode = -1;
    std::vector<juce::var> lines;
    juce::String error;

    // The output lines of one kind: "desktop", or an event's name.
    std::vector<juce::var> of(const juce::String& kind) const
    {
        std::vector<juce::var> out;
        for (const auto& v : lines)
            if (kind == "desktop" ? v.hasProperty("desktop") : v["event"].toString() == kind)
                out.push_back(kind == "desktop" ? v["desktop"] : v["payload"]);
        return out;
    }
    juce::StringArray statuses() const
    {
        juce::StringArray out;
        for (const auto& p : of("project"))
            out.add((bool(p["ok"]) ? "ok: " : "fail: ") + p["text"].toString());
        return out;
    }
};

inline const char* const now = "2026-06-01 12:00:00";

// The bridge in home (also its working folder), standalone, on a clock from now.
// wrapper, when given, runs the bridge ("prlimit --fsize=N").
inline BridgeOutput bridge(const talvek::test::TempDir& home, const juce::StringArray& input, juce::StringArray args = {},
                           const juce::String& wrapper = {})
{
    const auto in = home.file("in.jsonl"), out = home.file("out.jsonl"), err = home.file("err.txt");
    EXPECT_TRUE(in.replaceWithText(input.joinIntoString("\n") + "\n"));
    juce::StringArray cmd { "/bin/bash", "-c",
                            "cd \"$0\" && export HOME=\"$0\" XDG_DATA_HOME=\"$0/.local/share\" XDG_CONFIG_HOME=\"$0/.config\" && "
                            "exec " + wrapper + " \"$1\" bridge \"${@:2}\" < in.jsonl > out.jsonl 2> err.txt",
                            home.dir.getFullPathName(), TALVEK_HOST_PATH };
    if (!args.contains("--plain"))
        args.addArray({ "--standalone", "--now", now });
    args.removeString("--plain");
    cmd.addArray(args);
    BridgeOutput r;
    r.exitCode = runCommand(cmd).exitCode;
    for (const auto& line : juce::StringArray::fromLines(out.loadFileAsString()))
    {
        juce::var v;
        if (line.isNotEmpty() && juce::JSON::parse(line, v).wasOk())
            r.lines.push_back(v);
    }
    r.error = withoutJuceNotes(err.loadFileAsString());
    return r;
}

inline juce::File library(const talvek::test::TempDir& home)
{
    return home.dir.getChildFile("Music").getChildFile("TALVEK");
}

} // namespace bridgetest
