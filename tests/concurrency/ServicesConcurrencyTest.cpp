// The online services' threads against the loopback server while the statistics switch writes
// the same ping.json, and the owner stopping threads while new ones start. Under ThreadSanitizer
// any unguarded access fails the run; in every build the file must keep each writer's keys.
#include "state/JsonText.h"
#include "state/OnlineServices.h"
#include "state/PingFile.h"
#include "state/ServiceSchedule.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using talvek::test::ScriptedServer;
using talvek::test::TempDir;

talvek::OnlineServices makeServices(const juce::File& folder, const ScriptedServer& server, juce::int64 now)
{
    return talvek::OnlineServices({ folder, { server.url("/site/"), server.url("/ping") }, "0.2.1", "app", [now] { return now; } });
}

TEST(ServicesConcurrency, TheSwitchAndTheServiceThreadsWriteOneFile)
{
    ScriptedServer server;
    auto* paths = new juce::DynamicObject();
    auto* site = new juce::DynamicObject();
    site->setProperty("body", "{\"version\": \"0.3.0\", \"url\": \"" + server.url("/site/x") + "\"}");
    site->setProperty("delay", 0.02);
    paths->setProperty("/site/latest.json", juce::var(site));
    paths->setProperty("/ping", talvek::parseJson(R"({"status": 200, "delay": 0.02})"));
    server.plan(juce::var(paths));

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        TempDir dir("talvek-services-race");
        const juce::File folder = dir.file("TALVEK");
        auto services = makeServices(folder, server, 1700000000000);
        const auto started = services.start();
        ASSERT_TRUE(started.update && started.ping);
        // The user flips the switch while both threads are on the wire and writing.
        std::thread user([&] {
            for (int i = 0; i < 40; ++i)
            {
                talvek::storeStatsOn(folder, i % 2 == 1);
                std::this_thread::sleep_for(std::chrono::microseconds(300 * (1 + (i + round) % 5)));
            }
        });
        // The timer's pickup meanwhile, as the processor runs it.
        while (!services.waitForThreads(0))
        {
            services.pickUpUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        user.join();
        services.pickUpUpdate();

        const juce::var st = talvek::PingFile(folder).read();
        EXPECT_FALSE(talvek::pingFlag(st, "off")) << "the switch's last word stays";
        EXPECT_TRUE(st["off"].isBool());
        EXPECT_TRUE(talvek::pingFlag(st, "first")) << "the ping's keys stay";
        EXPECT_EQ(juce::int64(st["lastTry"]), 0);
        EXPECT_EQ(st["latest"]["version"].toString(), "0.3.0") << "the check's keys stay";
        EXPECT_EQ(services.updateInfo()["v"].toString(), "0.3.0");
    }
}

// New starts while the owner is being stopped (an instance made as JUCE shuts down): every
// stop joins what it took, and the last one leaves nothing running.
TEST(ServicesConcurrency, StoppingWhileStarting)
{
    ScriptedServer server;
    server.plan(talvek::parseJson(R"({"/site/latest.json": {"hold": 30}, "/ping": {"hold": 30}})"));
    auto& owner = talvek::ServiceThreads::instance();
    std::atomic<bool> starting { true };
    std::thread host([&] {
        for (int i = 0; i < 12; ++i)
        {
            TempDir dir("talvek-services-race");
            auto services = makeServices(dir.file("TALVEK"), server, 1700000000000 + i);
            services.start();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        starting = false;
    });
    while (starting)
    {
        EXPECT_TRUE(owner.stopAll());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    host.join();
    EXPECT_TRUE(owner.stopAll());
    EXPECT_EQ(owner.unjoined(), 0);
}
} // namespace
