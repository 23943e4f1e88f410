// talvek-host services: the online services' start on a data folder of the caller's choice,
// with any addresses (a loopback server's included), or the statistics switch written there.
#include "host/Commands.h"

#include "state/FileRead.h"
#include "state/JsonText.h"
#include "state/OnlineServices.h"
#include "state/ServiceSchedule.h"
#include "state/ServiceThreads.h"
#include "state/UpdateInfo.h"
#include "state/VarRead.h"

#include <iostream>

namespace
{
// ping.json's object as it is on disk; void when there is none or it holds no object.
juce::var storedFile(const juce::File& dataFolder)
{
    juce::MemoryBlock bytes;
    if (!talvek::readFileWithin(dataFolder.getChildFile("ping.json"), talvek::maxTextBytes, bytes))
        return {};
    const juce::var v = talvek::parseJson(bytes.toString());
    return talvek::isJsonObject(v) ? v : juce::var();
}

void printLine(const juce::StringArray& started, const juce::var& update, bool statsOn, const juce::File& dataFolder)
{
    juce::Array<juce::var> names;
    for (const auto& s : started)
        names.add(s);
    auto* line = new juce::DynamicObject();
    line->setProperty("started", names);
    line->setProperty("update", update);
    line->setProperty("stats", statsOn);
    line->setProperty("file", storedFile(dataFolder));
    std::cout << talvek::toJsonLine(juce::var(line)) << std::endl;
}
} // namespace

int servicesCommand(const Args& args)
{
    const juce::File dataFolder = juce::File::getCurrentWorkingDirectory().getChildFile(args.get("data"));
    const talvek::ServiceSettings settings { args.get("site"), args.get("ping") };
    const juce::String version = TALVEK_VERSION;

    if (args.has("stats"))
    {
        const auto choice = args.get("stats");
        if (choice != "on" && choice != "off")
        {
            std::cerr << "services: --stats must be on or off, not '" << choice << "'\n";
            return 2;
        }
        const bool on = choice == "on";
        talvek::storeStatsOn(dataFolder, on);
        const juce::var stored = storedFile(dataFolder);
        printLine({}, talvek::updateInfo(stored.getProperty("latest", {}), version, settings.siteRoot), on, dataFolder);
        return 0;
    }

    const auto format = args.get("format", "app");
    if (format != "vst3" && format != "lv2" && format != "app")
    {
        std::cerr << "services: --format must be vst3, lv2 or app, not '" << format << "'\n";
        return 2;
    }
    const juce::int64 now = args.has("now") ? juce::int64(args.number("now", 0.0)) : juce::Time::currentTimeMillis();
    talvek::OnlineServices services({ dataFolder, settings, version, format, [now] { return now; } });
    const auto started = services.start();
    // Threads still running after the wait are cancelled: the line must not wait on a server.
    if (!services.waitForThreads(int(args.number("wait", 20.0) * 1000.0)))
        talvek::ServiceThreads::instance().stopAll();
    services.pickUpUpdate();

    juce::StringArray names;
    if (started.update)
        names.add("update");
    if (started.ping)
        names.add("ping");
    printLine(names, services.updateInfo(), !services.servicesOff(), dataFolder);
    return 0;
}
