// The update check and the usage ping end to end: a temporary data folder, a fixed time and the
// scripted server on the loopback interface, every request the server saw checked.
#include "services/ServiceRig.h"
#include "state/ServiceSchedule.h"
#include "state/ServiceThreads.h"
#include "state/VarRead.h"
#include "support/VarKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace
{
using namespace talvek::test;
constexpr int waitMs = 30000;
constexpr juce::int64 hour = 3600000, day = talvek::serviceDayMs;

TEST(OnlineServices, FirstStartChecksAndCountsTheInstallThenWaitsItsTime)
{
    ServiceRig rig;
    rig.server.plan(paths({ { "/site/latest.json", answer(200, rig.manifest("0.3.0")) }, { "/ping", answer(200, "ok") } }));

    auto services = rig.make(rig.both());
    const auto started = services.start();
    EXPECT_TRUE(started.update);
    EXPECT_TRUE(started.ping);
    EXPECT_TRUE(services.updateInfo().isVoid()) << "nothing is known before the check";
    ASSERT_TRUE(services.waitForThreads(waitMs));
    ASSERT_TRUE(services.pickUpUpdate());
    EXPECT_EQ(services.updateInfo()["v"].toString(), "0.3.0");
    EXPECT_EQ(services.updateInfo()["url"].toString(), rig.server.url("/site/TALVEK.deb"));
    EXPECT_FALSE(services.pickUpUpdate()) << "picked up once";

    // "first", then "week" at once, each a JSON object with its keys in order.
    const auto pings = rig.requestsTo("/ping");
    ASSERT_EQ(pings.size(), 2);
    const char* kinds[] = { "first", "week" };
    for (int i = 0; i < 2; ++i)
    {
        const juce::var body = talvek::parseJson(pings[i]["body"].toString());
        EXPECT_EQ(pings[i]["method"].toString(), "POST");
        EXPECT_EQ(pings[i]["headers"]["Content-Type"].toString(), "application/json");
        EXPECT_EQ(keysOf(body), juce::StringArray({ "e", "v", "f", "os" }));
        EXPECT_EQ(body["e"].toString(), kinds[i]);
        EXPECT_EQ(body["v"].toString(), "0.2.1");
        EXPECT_EQ(body["f"].toString(), "app");
        EXPECT_EQ(body["os"].toString(), "linux");
    }
    const auto gets = rig.requestsTo("/site/latest.json");
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets[0]["method"].toString(), "GET");

    juce::var st = rig.stored();
    EXPECT_EQ(juce::int64(st["updTry"]), startTime);
    EXPECT_EQ(juce::int64(st["lastTry"]), 0);
    EXPECT_EQ(juce::int64(st["week"]), startTime);
    EXPECT_TRUE(talvek::pingFlag(st, "first"));
    EXPECT_EQ(st["latest"]["version"].toString(), "0.3.0");

    // Within a day: nothing goes online, and the stored manifest is offered at once.
    auto later = rig.make(rig.both(), startTime + hour);
    const auto again = later.start();
    EXPECT_FALSE(again.update || again.ping);
    EXPECT_EQ(later.updateInfo()["v"].toString(), "0.3.0");
    EXPECT_EQ(rig.server.requests().size(), 3);

    // Eight days on: the day's check and the week's count.
    auto nextWeek = rig.make(rig.both(), startTime + 8 * day);
    const auto weekly = nextWeek.start();
    EXPECT_TRUE(weekly.update && weekly.ping);
    ASSERT_TRUE(nextWeek.waitForThreads(waitMs));
    const auto allPings = rig.requestsTo("/ping");
    ASSERT_EQ(allPings.size(), 3);
    EXPECT_EQ(talvek::parseJson(allPings[2]["body"].toString())["e"].toString(), "week");
    EXPECT_EQ(juce::int64(rig.stored()["week"]), startTime + 8 * day);
}

TEST(OnlineServices, TheFormatIsTheWrappers)
{
    for (const char* format : { "vst3", "lv2", "app" })
    {
        ServiceRig rig;
        rig.server.plan(paths({ { "/ping", answer(200) } }));
        auto services = rig.make(rig.pingOnly(), startTime, format);
        ASSERT_TRUE(services.start().ping);
        ASSERT_TRUE(services.waitForThreads(waitMs));
        const auto pings = rig.requestsTo("/ping");
        ASSERT_EQ(pings.size(), 2);
        EXPECT_EQ(talvek::parseJson(pings[0]["body"].toString())["f"].toString(), format);
    }
}

TEST(OnlineServices, AFailedCheckStoresNothing)
{
    struct Case
    {
        const char* name;
        juce::var site; // the server's paths
    };
    const auto hops = [](int n) {
        // "/site/latest.json" redirected n times before the manifest.
        auto* o = new juce::DynamicObject();
        for (int i = 0; i < n; ++i)
            o->setProperty(i == 0 ? juce::String("/site/latest.json") : "/hop" + juce::String(i),
                           answer(302, {}, { { "location", "/hop" + juce::String(i + 1) } }));
        return juce::var(o);
    };
    ServiceRig shape; // only for the manifest's text
    const juce::String good = shape.manifest("0.3.0");
    const Case cases[] = {
        { "404", paths({}) },
        { "500", paths({ { "/site/latest.json", answer(500, good) } }) },
        { "an array", paths({ { "/site/latest.json", answer(200, "[" + good + "]") } }) },
        { "not JSON", paths({ { "/site/latest.json", answer(200, good.dropLastCharacters(1)) } }) },
        { "empty version", paths({ { "/site/latest.json", answer(200, R"({"version": "", "url": "x"})") } }) },
        { "version not text", paths({ { "/site/latest.json", answer(200, R"({"version": 3, "url": "x"})") } }) },
        { "six redirects", hops(6) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        juce::var site = c.site;
        if (juce::String(c.name) == "six redirects")
            site.getDynamicObject()->setProperty("/hop6", answer(200, rig.manifest("0.3.0")));
        rig.server.plan(site);
        auto services = rig.make(rig.updateOnly());
        ASSERT_TRUE(services.start().update);
        ASSERT_TRUE(services.waitForThreads(waitMs));
        EXPECT_FALSE(services.pickUpUpdate());
        EXPECT_TRUE(services.updateInfo().isVoid());
        const juce::var st = rig.stored();
        EXPECT_EQ(keysOf(st), juce::StringArray({ "updTry" })) << "tried, and nothing else";
        EXPECT_EQ(juce::int64(st["updTry"]), startTime);
    }

    // Five redirects are followed.
    ServiceRig rig;
    juce::var site = hops(5);
    site.getDynamicObject()->setProperty("/hop5", answer(200, rig.manifest("0.3.0")));
    rig.server.plan(site);
    auto services = rig.make(rig.updateOnly());
    ASSERT_TRUE(services.start().update);
    ASSERT_TRUE(services.waitForThreads(waitMs));
    EXPECT_TRUE(services.pickUpUpdate());
    EXPECT_EQ(services.updateInfo()["v"].toString(), "0.3.0");
    EXPECT_EQ(rig.server.requests().size(), 6);
}

TEST(OnlineServices, AManifestIsStoredWholeAndOfferedOnlyWhenNewer)
{
    struct Case
    {
        const char* version;
        bool offered;
    };
    for (const Case c : { Case { "0.2.1.9", false }, Case { "0.2.10", true }, Case { "0.2", false } })
    {
        SCOPED_TRACE(c.version);
        ServiceRig rig;
        rig.server.plan(paths({ { "/site/latest.json", answer(200, rig.manifest(c.version)) } }));
        auto services = rig.make(rig.updateOnly());
        services.start();
        ASSERT_TRUE(services.waitForThreads(waitMs));
        EXPECT_TRUE(services.pickUpUpdate());
        EXPECT_EQ(!services.updateInfo().isVoid(), c.offered);
        EXPECT_EQ(rig.stored()["latest"]["version"].toString(), c.version);
        EXPECT_EQ(rig.stored()["latest"]["note"].toString(), "new");
    }
}

// A hostile manifest of ten megabytes: the first part comes at once, the rest trickles. The
// check reads its bound, stores the manifest (the cut keeps all of it) and ends long before the
// server could send the rest.
TEST(OnlineServices, AHugeReplyIsReadOnlyToItsBound)
{
    ServiceRig rig;
    rig.server.plan(paths({ { "/site/latest.json",
                              answer(200, rig.manifest("0.3.0"),
                                     { { "fill", talvek::parseJson(R"({"size": 10485760, "byte": " "})") },
                                       { "first", 20000 }, { "chunk", 1024 }, { "every", 0.05 } }) } }));
    auto services = rig.make(rig.updateOnly());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(services.start().update);
    ASSERT_TRUE(services.waitForThreads(waitMs));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_TRUE(services.pickUpUpdate());
    EXPECT_EQ(services.updateInfo()["v"].toString(), "0.3.0");
    // The server finds the connection gone after a few of its chunks.
    ASSERT_TRUE(rig.server.waitForAnswers(1));
    const juce::var done = rig.server.answers()[0];
    EXPECT_TRUE(bool(done["closed"]));
    EXPECT_LT(int(done["sent"]), 1 << 20);
}

TEST(OnlineServices, NoAddressNoTraffic)
{
    struct Case
    {
        const char* name;
        bool site, ping;
    };
    const Case cases[] = { { "no addresses", false, false }, { "no site root", false, true }, { "no ping address", true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        rig.server.plan(paths({ { "/site/latest.json", answer(200, rig.manifest("0.3.0")) }, { "/ping", answer(200) } }));
        // A newer version stored under the server's site root, both services long due.
        rig.writePing(R"({"latest": )" + rig.manifest("0.9.0") + R"(, "updTry": 1, "lastTry": 1})");
        const talvek::ServiceSettings settings { c.site ? rig.server.url("/site/") : "", c.ping ? rig.server.url("/ping") : "" };
        auto services = rig.make(settings);
        const auto started = services.start();
        EXPECT_EQ(started.update, c.site);
        EXPECT_EQ(started.ping, c.ping);
        // An empty site root offers nothing, not every address.
        EXPECT_EQ(services.updateInfo().isVoid(), !c.site);
        ASSERT_TRUE(services.waitForThreads(waitMs));
        EXPECT_EQ(rig.requestsTo("/site/latest.json").size(), c.site ? 1 : 0);
        EXPECT_EQ(rig.requestsTo("/ping").size(), c.ping ? 2 : 0);
        const juce::var st = rig.stored();
        EXPECT_EQ(juce::int64(st["updTry"]), c.site ? startTime : 1) << "no check, no time stamp";
        EXPECT_EQ(st.hasProperty("first"), c.ping);
    }
}

TEST(OnlineServices, SwitchedOffNothingGoesOnlineAndTheStoredOfferStands)
{
    ServiceRig rig;
    rig.server.plan(paths({ { "/site/latest.json", answer(200, rig.manifest("0.3.0")) }, { "/ping", answer(200) } }));
    const juce::String before = R"({"off": true, "latest": )" + rig.manifest("0.9.0") + "}";
    rig.writePing(before);
    auto services = rig.make(rig.both());
    const auto started = services.start();
    EXPECT_FALSE(started.update || started.ping);
    EXPECT_TRUE(services.servicesOff());
    EXPECT_EQ(services.updateInfo()["v"].toString(), "0.9.0");
    juce::Thread::sleep(300);
    EXPECT_EQ(rig.server.requests().size(), 0);
    EXPECT_EQ(rig.pingFile().loadFileAsString(), before);
}

// A file that cannot be written: the service never starts, so it cannot go online at every start.
TEST(OnlineServices, AnUnwritableFileStartsNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(const ServiceRig&)> spoil;
    };
    const Case cases[] = {
        { "read-only ping.json",
          [](const ServiceRig& r) {
              r.writePing(R"({"updTry": 1, "lastTry": 1})");
              ASSERT_EQ(::chmod(r.pingFile().getFullPathName().toRawUTF8(), 0444), 0);
          } },
        { "ping.json a folder", [](const ServiceRig& r) { ASSERT_TRUE(r.pingFile().createDirectory().wasOk()); } },
        { "no data folder can be made",
          [](const ServiceRig& r) { ASSERT_TRUE(r.folder().replaceWithText("a file where the folder goes")); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        rig.server.plan(paths({ { "/site/latest.json", answer(200, rig.manifest("0.3.0")) }, { "/ping", answer(200) } }));
        c.spoil(rig);
        const juce::String before = rig.pingFile().existsAsFile() ? rig.pingFile().loadFileAsString() : "";
        auto services = rig.make(rig.both());
        const auto started = services.start();
        EXPECT_FALSE(started.update || started.ping);
        juce::Thread::sleep(200);
        EXPECT_EQ(rig.server.requests().size(), 0);
        if (rig.pingFile().existsAsFile())
        {
            EXPECT_EQ(rig.pingFile().loadFileAsString(), before);
        }
        ::chmod(rig.pingFile().getFullPathName().toRawUTF8(), 0644);
    }
}

TEST(OnlineServices, AFailedSecondSendLeavesTheInstallUncounted)
{
    ServiceRig rig;
    // The first POST is answered, the second finds the path gone.
    rig.server.plan(paths({ { "/ping", answer(200, {}, { { "delay", 0.3 } }) } }));
    auto services = rig.make(rig.pingOnly());
    ASSERT_TRUE(services.start().ping);
    while (rig.requestsTo("/ping").size() < 1)
        juce::Thread::sleep(5);
    rig.server.plan(paths({}));
    ASSERT_TRUE(services.waitForThreads(waitMs));
    EXPECT_EQ(rig.requestsTo("/ping").size(), 2);
    const juce::var st = rig.stored();
    EXPECT_FALSE(talvek::pingFlag(st, "first"));
    EXPECT_EQ(juce::int64(st["lastTry"]), startTime);
    // A day later "first" is sent again.
    auto next = rig.make(rig.pingOnly(), startTime + day);
    rig.server.plan(paths({ { "/ping", answer(200) } }));
    ASSERT_TRUE(next.start().ping);
    ASSERT_TRUE(next.waitForThreads(waitMs));
    EXPECT_EQ(talvek::parseJson(rig.requestsTo("/ping")[2]["body"].toString())["e"].toString(), "first");
    EXPECT_TRUE(talvek::pingFlag(rig.stored(), "first"));
}

// What curl does with a redirected ping. On 301, 302 and 303 it follows with a GET that has no
// body but still carries the POST's Content-length, so a server that believes the length waits
// for a body that never comes; on 307 and 308 it would have to send the body again, cannot (the
// stream gives it no way back to the body's start) and gives up before the target. Either way
// the ping is not delivered, and is tried again a day later.
TEST(OnlineServices, ARedirectedPingIsNotDelivered)
{
    struct Case
    {
        int status;
        const char* methodThere; // "" for no request there
    };
    const Case cases[] = { { 301, "GET" }, { 302, "GET" }, { 303, "GET" }, { 307, "" }, { 308, "" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        ServiceRig rig;
        rig.server.plan(paths({ { "/ping", answer(c.status, {}, { { "location", "/there" } }) }, { "/there", answer(200) } }));
        auto services = rig.make(rig.pingOnly());
        ASSERT_TRUE(services.start().ping);
        ASSERT_TRUE(services.waitForThreads(waitMs));
        EXPECT_EQ(rig.requestsTo("/ping").size(), 1) << "the first send failed, so no second";
        const auto there = rig.requestsTo("/there");
        ASSERT_EQ(there.size(), juce::String(c.methodThere).isEmpty() ? 0 : 1);
        if (!there.isEmpty())
        {
            EXPECT_EQ(there[0]["method"].toString(), c.methodThere);
            EXPECT_EQ(there[0]["headers"]["Content-length"].toString(), rig.requestsTo("/ping")[0]["headers"]["Content-length"].toString());
            EXPECT_TRUE(bool(there[0]["short"])) << "announced a body and sent none";
        }
        const juce::var st = rig.stored();
        EXPECT_FALSE(st.hasProperty("first"));
        EXPECT_EQ(juce::int64(st["lastTry"]), startTime);
    }
}

// The user switches the statistics off while a ping is on the wire: the ping's keys arrive
// later but never undo the switch.
TEST(OnlineServices, SwitchedOffDuringAPing)
{
    ServiceRig rig;
    rig.server.plan(paths({ { "/ping", answer(200, {}, { { "delay", 0.5 } }) } }));
    auto services = rig.make(rig.pingOnly());
    ASSERT_TRUE(services.start().ping);
    while (rig.requestsTo("/ping").isEmpty())
        juce::Thread::sleep(5);
    ASSERT_TRUE(talvek::storeStatsOn(rig.folder(), false));
    ASSERT_TRUE(services.waitForThreads(waitMs));
    const juce::var st = rig.stored();
    EXPECT_TRUE(talvek::pingFlag(st, "off"));
    EXPECT_TRUE(talvek::pingFlag(st, "first"));
    EXPECT_EQ(juce::int64(st["lastTry"]), 0);
    // The next start goes nowhere.
    auto next = rig.make(rig.both(), startTime + 30 * day);
    const auto started = next.start();
    EXPECT_FALSE(started.update || started.ping);
}

int threadsOfThisProcess()
{
    return juce::File("/proc/self/task").getNumberOfChildFiles(juce::File::findDirectories);
}

// A server that accepts the request and never answers: stopping the services (JUCE's shutdown,
// the library's unload) cancels the request and joins the thread within the bound.
TEST(OnlineServices, AHeldConnectionIsCancelledAtShutdown)
{
    ServiceRig rig;
    rig.server.plan(paths({ { "/site/latest.json", juce::JSON::parse(R"({"hold": 60})") },
                            { "/ping", juce::JSON::parse(R"({"hold": 60})") } }));
    auto& owner = talvek::ServiceThreads::instance();
    ASSERT_TRUE(owner.stopAll());
    const int threadsBefore = threadsOfThisProcess();
    auto services = rig.make(rig.both());
    const auto started = services.start();
    ASSERT_TRUE(started.update && started.ping);
    while (rig.server.requests().size() < 2)
        juce::Thread::sleep(5);
    EXPECT_EQ(owner.unjoined(), 2);

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(owner.stopAll()) << "every thread joined";
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, std::chrono::milliseconds(talvek::serviceStopBoundMs));
    EXPECT_EQ(owner.unjoined(), 0);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "no thread left";
    EXPECT_TRUE(services.waitForThreads(0));
    // Nothing was delivered, and a cancelled check wrote nothing after its time stamp.
    const juce::var st = rig.stored();
    EXPECT_FALSE(st.hasProperty("first"));
    EXPECT_FALSE(st.hasProperty("latest"));

    // Later starts run as before.
    rig.server.plan(paths({ { "/ping", answer(200) } }));
    auto next = rig.make(rig.pingOnly(), startTime + day);
    ASSERT_TRUE(next.start().ping);
    ASSERT_TRUE(next.waitForThreads(waitMs));
    EXPECT_TRUE(talvek::pingFlag(rig.stored(), "first"));
}

TEST(OnlineServices, ABrokenOrHandEditedFileReadsAsEmpty)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        { "not JSON", "{\"off\": true" },
        { "an array", "[{\"off\": true}]" },
        { "wrong types", R"({"off": "true", "first": 1, "updTry": "9999999999999", "lastTry": [1], "latest": "0.9"})" },
        { "times in the future", R"({"updTry": 9000000000000000, "lastTry": 1e20, "week": 1e300})" },
        { "empty", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        rig.server.plan(paths({ { "/site/latest.json", answer(200, rig.manifest("0.3.0")) }, { "/ping", answer(200) } }));
        rig.writePing(c.text);
        auto services = rig.make(rig.both());
        const auto started = services.start();
        EXPECT_FALSE(services.servicesOff());
        EXPECT_TRUE(started.update && started.ping);
        ASSERT_TRUE(services.waitForThreads(waitMs));
        EXPECT_EQ(talvek::parseJson(rig.requestsTo("/ping")[0]["body"].toString())["e"].toString(), "first");
        EXPECT_TRUE(services.pickUpUpdate());
        EXPECT_EQ(services.updateInfo()["v"].toString(), "0.3.0");
    }
}
} // namespace
