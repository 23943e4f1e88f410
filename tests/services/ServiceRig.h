#pragma once
// One start of the online services on a temporary data folder, a fixed time and the scripted
// server: the site root is the server's "/site/", the ping address its "/ping".

#include "state/JsonText.h"
#include "state/OnlineServices.h"
#include "state/PingFile.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

namespace talvek::test
{
constexpr juce::int64 startTime = 1700000000000;

// One path's answer for the scripted server: a status and a body, plus any of its other keys.
inline juce::var answer(int status, const juce::String& body = {}, const juce::NamedValueSet& more = {})
{
    auto* o = new juce::DynamicObject();
    o->setProperty("status", status);
    o->setProperty("body", body);
    for (const auto& k : more)
        o->setProperty(k.name, k.value);
    return juce::var(o);
}

inline juce::var paths(std::initializer_list<std::pair<juce::String, juce::var>> entries)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [path, entry] : entries)
        o->setProperty(path, entry);
    return juce::var(o);
}

struct ServiceRig
{
    TempDir dir { "talvek-services" };
    ScriptedServer server;

    juce::File folder() const { return dir.file("TALVEK"); }
    juce::File pingFile() const { return folder().getChildFile("ping.json"); }
    ServiceSettings both() const { return { server.url("/site/"), server.url("/ping") }; }
    ServiceSettings updateOnly() const { return { server.url("/site/"), {} }; }
    ServiceSettings pingOnly() const { return { {}, server.url("/ping") }; }

    OnlineServices make(const ServiceSettings& settings, juce::int64 now = startTime, const char* format = "app") const
    {
        return OnlineServices({ folder(), settings, "0.2.1", format, [now] { return now; } });
    }

    void writePing(const juce::String& json) const
    {
        ASSERT_TRUE(folder().createDirectory().wasOk());
        ASSERT_TRUE(pingFile().replaceWithText(json, false, false, nullptr));
    }
    juce::var stored() const { return parseJson(pingFile().loadFileAsString()); }

    // The manifest the server's "/site/latest.json" answers, its download under the site root.
    juce::String manifest(const char* version, const char* note = "new") const
    {
        return "{\"version\": \"" + juce::String(version) + "\", \"url\": \"" + server.url("/site/TALVEK.deb")
               + "\", \"note\": \"" + note + "\"}";
    }

    // Requests to one path.
    juce::Array<juce::var> requestsTo(const juce::String& path) const
    {
        juce::Array<juce::var> out;
        for (const auto& r : server.requests())
            if (r["path"].toString() == path)
                out.add(r);
        return out;
    }
};
} // namespace talvek::test
