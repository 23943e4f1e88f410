#pragma once
// The scripted HTTP server (tests/support/scripted_server.py) for one test: started on
// 127.0.0.1 with an ephemeral port, killed when the test ends. plan() sets what each path
// answers (its keys are the script's); requests() reads the log of every request so far.

#include "support/TempDir.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace talvek::test
{
class ScriptedServer
{
public:
    explicit ScriptedServer(const juce::var& paths = new juce::DynamicObject())
    {
        plan(paths);
        const juce::File script = juce::File(TALVEK_SOURCE_DIR).getChildFile("tests/support/scripted_server.py");
        started = process.start(juce::StringArray { "python3", script.getFullPathName(), planFile().getFullPathName(),
                                                    logFile().getFullPathName(), portFile().getFullPathName() },
                                0);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (started && !portFile().existsAsFile() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        port = portFile().loadFileAsString().getIntValue();
        EXPECT_GT(port, 0) << "the scripted server did not start";
    }
    ~ScriptedServer() { process.kill(); }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // paths: an object of path to answer, as JSON text or a value.
    void plan(const juce::var& paths) { EXPECT_TRUE(planFile().replaceWithText(juce::JSON::toString(paths))); }
    void plan(const char* json) { plan(juce::JSON::parse(juce::String::fromUTF8(json))); }

    juce::String url(const juce::String& path = "/") const { return "http://127.0.0.1:" + juce::String(port) + path; }

    // Every request so far, in arrival order ({"method", "path", "headers", "body"}).
    juce::Array<juce::var> requests() const { return lines(false); }
    // Every answer that has ended ({"done": path, "sent", "closed"}).
    juce::Array<juce::var> answers() const { return lines(true); }
    // Waits until n answers have ended (at most timeoutMs).
    bool waitForAnswers(int n, int timeoutMs = 20000) const
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (answers().size() < n)
        {
            if (std::chrono::steady_clock::now() >= giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    int port = 0;

private:
    juce::File planFile() const { return dir.file("plan.json"); }
    juce::File logFile() const { return dir.file("log.jsonl"); }
    juce::File portFile() const { return dir.file("port"); }

    juce::Array<juce::var> lines(bool done) const
    {
        juce::StringArray text;
        text.addLines(logFile().loadFileAsString());
        juce::Array<juce::var> out;
        for (const auto& line : text)
        {
            const juce::var v = juce::JSON::parse(line);
            if (v.isObject() && v.hasProperty("done") == done)
                out.add(v);
        }
        return out;
    }

    TempDir dir { "talvek-server" };
    juce::ChildProcess process;
    bool started = false;
};
} // namespace talvek::test
