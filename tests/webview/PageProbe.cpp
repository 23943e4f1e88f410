/*
 * Steps a page in a web view through a fixed run of stages on a 50 ms timer and turns what its
 * scripts answer into named checks. A tick acts on the current stage and sends at most one script
 * through ask(); the answer's callback adds to the shared verdict and moves the stage on, or
 * leaves it so that a later tick asks again. Some scripts read globals that earlier ones left on
 * window, so the order of the stages matters. finish() ends the run and hands the verdict to the
 * done callback, after the screenshot or early with a problem text.
 */
#include "webview/PageProbe.h"

#include "webview/Screenshot.h"
#include "webview/StudioChecks.h"

namespace talvek::smoke
{
namespace
{
juce::String oneLine(const juce::var& v)
{
    return juce::JSON::toString(v, juce::JSON::FormatOptions {}.withSpacing(juce::JSON::Spacing::none));
}

// What the page's own first moments have left: the initialisation data the editor handed over,
// the title, the colour actually painted (the body's, or the root's when the body is
// transparent) and each font face with its load status.
const char* const pageReportScript = R"js(JSON.stringify((function () {
  var j = window.__JUCE__, d = j && j.initialisationData && j.initialisationData.talv, t = d && d[0];
  var bg = getComputedStyle(document.body).backgroundColor;
  if (bg === "rgba(0, 0, 0, 0)" || bg === "transparent")
    bg = getComputedStyle(document.documentElement).backgroundColor;
  var fonts = [];
  document.fonts.forEach(function (f) { fonts.push({ family: f.family.replace(/^["']|["']$/g, ""), status: f.status }); });
  return { keys: t ? Object.keys(t) : null, standalone: t ? t.standalone : null, title: document.title,
           background: bg, fontsStatus: document.fonts.status, fonts: fonts };
})()))js";

// readyState comes last so that the caller can test both ends of the text: "about:blank|complete"
// has finished loading but fails the test on its start.
const char* const whereScript = R"js(location.href + "|" + document.readyState)js";

// The listener is added before the action is emitted, so a quick echo is not missed. The script
// does not wait for it: the list stays on window for seedSeenScript to read.
juce::String seedSendScript(int seed)
{
    return R"js((function () {
  var b = window.__JUCE__.backend;
  window.__talvekSmokeSeeds = [];
  b.addEventListener("engine", function (e) { window.__talvekSmokeSeeds.push(e && e.seed); });
  b.emitEvent("action", { op: "seed", seed: )js"
           + juce::String(seed) + R"js( });
  return "sent";
})())js";
}

const char* const seedSeenScript = R"js(JSON.stringify(window.__talvekSmokeSeeds || null))js";

// The Studio view as the page lays it out, and a watch on the header's refresh: the page model
// looks its hooks up at each call, so a wrapper put over the header's records every refresh.
juce::String layoutScript(const juce::var& ids)
{
    // The wrapper passes on this, the arguments and the result, so the header still refreshes
    // while its calls are timed. ids goes in as a JSON literal, the outer function's argument.
    return R"js(JSON.stringify((function (ids) {
  var controls = Array.prototype.slice.call(document.querySelectorAll('[data-target^="k:"]'));
  var app = document.getElementById("app"), page = window.talvPage;
  var hooked = !!(page && page.hooks && typeof page.hooks.header === "function");
  if (hooked) {
    var header = page.hooks.header, calls = [];
    window.__talvekSmokeHeader = { since: performance.now(), calls: calls };
    page.hooks.header = function () { calls.push(performance.now()); return header.apply(this, arguments); };
  }
  // The animation frames the web view gives the page meanwhile, for its frame rate.
  var frames = window.__talvekSmokeFrames = { since: performance.now(), n: 0 };
  (function tick() { frames.n++; requestAnimationFrame(tick); })();
  return { missing: ids.filter(function (id) { return !document.getElementById(id); }),
           built: controls.length,
           shown: controls.filter(function (e) { return e.getClientRects().length > 0; }).length,
           height: app ? app.getBoundingClientRect().height : null, hooked: hooked };
})()js" + oneLine(ids) + R"js()))js";
}

// The first tick ran as the watch began, not after a frame, hence n - 1: 121 ticks over 2000 ms
// give 1000 * 120 / 2000 = 60. The whole answer is null when layoutScript found no header hook to
// wrap.
const char* const headerSeenScript = R"js(JSON.stringify((function (w, f) {
  var now = performance.now();
  return w ? { since: w.since, now: now, calls: w.calls.slice(),
               frameRate: f && now > f.since ? 1000 * (f.n - 1) / (now - f.since) : null } : null;
})(window.__talvekSmokeHeader, window.__talvekSmokeFrames)))js";

// How long the header is watched: four of its half-second refreshes.
constexpr double headerWatchMs = 2000.0;

// Compared as a whole list, so the same keys in another order fail the check.
const juce::StringArray initKeys { "params", "store", "standalone", "library", "build", "engine", "midimap" };
const juce::StringArray fontFamilies { "Geist", "Geist Mono" };

// Searches depth first and returns the first match. Null is normal until the editor has made its
// view; the timer then tries again.
juce::WebBrowserComponent* findView(juce::Component& c)
{
    if (auto* v = dynamic_cast<juce::WebBrowserComponent*>(&c))
        return v;
    for (auto* child : c.getChildren())
        if (auto* v = findView(*child))
            return v;
    return nullptr;
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

bool Verdict::allHold() const
{
    // An empty list fails too, so a run that checked nothing cannot pass for want of a failed
    // check.
    if (!loaded || problem.isNotEmpty() || checks.isEmpty())
        return false;
    for (const auto& c : checks)
        if (!c.ok)
            return false;
    return true;
}

juce::String Verdict::toJsonLine() const
{
    auto* checksObject = new juce::DynamicObject();
    for (const auto& c : checks)
    {
        auto* one = new juce::DynamicObject();
        one->setProperty("ok", c.ok);
        one->setProperty("seen", c.seen);
        checksObject->setProperty(c.name, juce::var(one));
    }
    auto* line = new juce::DynamicObject();
    line->setProperty("ok", allHold());
    // Figures that were not measured come out as null, not -1. Rounding keeps three decimals here,
    // so 1.23456 becomes 1235 / 1000 = 1.235; the frame rate keeps one.
    line->setProperty("loadSeconds", loaded ? juce::var(std::round(loadSeconds * 1000.0) / 1000.0) : juce::var());
    line->setProperty("storeToSizeMs", storeToSizeMs >= 0.0 ? juce::var(juce::roundToInt(storeToSizeMs)) : juce::var());
    line->setProperty("frameRate", frameRate >= 0.0 ? juce::var(std::round(frameRate * 10.0) / 10.0) : juce::var());
    line->setProperty("checks", juce::var(checksObject));
    line->setProperty("problem", problem);
    return oneLine(juce::var(line));
}

juce::Array<Check> checkPageReport(const juce::String& reportJson)
{
    const juce::var r = juce::JSON::parse(reportJson);
    juce::Array<Check> out;

    juce::StringArray keys;
    if (const auto* a = r["keys"].getArray())
        for (const auto& k : *a)
            keys.add(k.toString());
    out.add({ "init keys", keys == initKeys, keys.joinIntoString(",") });
    out.add({ "standalone", r["standalone"].isBool() && bool(r["standalone"]), oneLine(r["standalone"]) });
    out.add({ "title", r["title"].toString() == "TALVEK", r["title"].toString() });
    // The web view cannot be transparent: the default theme's outer colour fills the window.
    out.add({ "background", r["background"].toString() == "rgb(9, 13, 12)", r["background"].toString() });
    for (const auto& family : fontFamilies)
    {
        // A family may have several faces and one loaded face is enough: "unloaded,loaded" passes.
        // A family with no face leaves the list empty and fails.
        juce::StringArray statuses;
        if (const auto* a = r["fonts"].getArray())
            for (const auto& f : *a)
                if (f["family"].toString() == family)
                    statuses.add(f["status"].toString());
        out.add({ "font " + family, statuses.contains("loaded"), statuses.joinIntoString(",") });
    }
    return out;
}

Check checkSeedEcho(const juce::String& seenJson, int seedSent)
{
    const juce::var seen = juce::JSON::parse(seenJson);
    // Only numbers count, since a string such as "4242" would convert to an equal double. An error
    // text, or null because the send script never ran, is no array and so no echo.
    bool back = false;
    if (const auto* a = seen.getArray())
        for (const auto& s : *a)
            back = back || ((s.isInt() || s.isInt64() || s.isDouble()) && double(s) == double(seedSent));
    return { "seed action to engine", back, seenJson };
}

PageProbe::PageProbe(juce::Component& e, std::shared_ptr<const PageEventLog> log, juce::File layout, juce::File png,
                     double timeout, std::function<void(const Verdict&)> d)
    : editor(e), events(std::move(log)), studioLayout(std::move(layout)), shot(std::move(png)), timeoutSeconds(timeout),
      done(std::move(d)), startMs(nowMs())
{
    startTimer(50);
}

// The view can outlive the probe and still deliver an answer; the flag tells the callback in ask()
// to leave the members alone.
PageProbe::~PageProbe()
{
    *alive = false;
}

double PageProbe::elapsed() const
{
    return (nowMs() - startMs) / 1000.0;
}

void PageProbe::ask(const juce::String& script, std::function<void(const juce::String&)> then)
{
    // Holds back further scripts until this one is answered. view must already be found, so no
    // stage before waitForLoad may call ask().
    waiting = true;
    std::weak_ptr<bool> stillHere = alive;
    view->evaluateJavascript(script, [this, stillHere, then](juce::WebBrowserComponent::EvaluationResult r) {
        if (stillHere.expired() || !*stillHere.lock())
            return;
        waiting = false;
        // An error goes on as plain text, which is not valid JSON: the page and seed checks fail
        // on it, while waitForLoad just asks again.
        if (const auto* value = r.getResult())
            then(value->toString());
        else if (const auto* error = r.getError())
            then("error: " + error->message);
    });
}

void PageProbe::finish(const juce::String& problem)
{
    stopTimer();
    stage = Stage::finished;
    verdict.problem = problem;
    done(verdict);
}

void PageProbe::timerCallback()
{
    if (stage == Stage::finished)
        return;
    // Tested before waiting, so a script that is never answered still ends the run.
    if (elapsed() > timeoutSeconds)
    {
        // Indexed by the stage's number in the enum: waitForLoad is 1, "the page did not load".
        // finished has returned above and needs no text, but a new stage needs its entry at the
        // matching place.
        static const char* const what[] = { "no web view inside the editor", "the page did not load",
                                            "the page did not report", "the seed was not sent",
                                            "no engine event brought the seed back",
                                            "the layout was not reported", "the header's refresh was not reported",
                                            "no screenshot was taken" };
        finish(juce::String(what[int(stage)]) + " within " + juce::String(timeoutSeconds) + " s");
        return;
    }
    if (waiting)
        return;

    switch (stage)
    {
    case Stage::findView:
        if ((view = findView(editor)) != nullptr)
            stage = Stage::waitForLoad;
        break;
    case Stage::waitForLoad:
        ask(whereScript, [this](const juce::String& where) {
            const bool atRoot = where.startsWith(juce::WebBrowserComponent::getResourceProviderRoot());
            if (atRoot && where.endsWith("|complete"))
            {
                verdict.loaded = true;
                verdict.loadSeconds = elapsed();
                stage = Stage::checkPage;
            }
        });
        break;
    case Stage::checkPage:
        ask(pageReportScript, [this](const juce::String& report) {
            // Faces still loading may yet load: ask again while there is time.
            if (juce::JSON::parse(report)["fontsStatus"].toString() == "loading")
                return;
            verdict.checks.addArray(checkPageReport(report));
            stage = Stage::sendSeed;
        });
        break;
    case Stage::sendSeed:
        ask(seedSendScript(probeSeed), [this](const juce::String& answer) {
            // Without the seed no echo can come, so the run stops here. A seed that was sent but
            // not echoed is only a failed check, and the later stages still run.
            if (answer != "sent")
                finish("sending the seed failed: " + answer);
            else
            {
                echoStartMs = nowMs();
                stage = Stage::waitForEcho;
            }
        });
        break;
    case Stage::waitForEcho:
        ask(seedSeenScript, [this](const juce::String& seen) {
            const auto check = checkSeedEcho(seen, probeSeed);
            // The echo comes with the action's own reply; a few seconds is far more than it needs.
            if (check.ok || nowMs() - echoStartMs > 5000.0)
            {
                verdict.checks.add(check);
                stage = Stage::checkLayout;
            }
        });
        break;
    case Stage::checkLayout:
    {
        const auto layout = readStudioLayout(studioLayout);
        ask(layoutScript(layout["ids"]), [this, layout](const juce::String& report) {
            verdict.checks.addArray(checkLayoutReport(report, layout));
            headerStartMs = nowMs();
            stage = Stage::waitForHeader;
        });
        break;
    }
    case Stage::waitForHeader:
        // This clock starts at the layout's answer, when the header's wrapper is already in place,
        // so the calls cover at least the full watch.
        if (nowMs() - headerStartMs < headerWatchMs)
            break;
        ask(headerSeenScript, [this](const juce::String& seen) {
            verdict.checks.add(checkHeaderRefresh(seen));
            // A null rate leaves the -1 in place, which toJsonLine() prints as null.
            const auto rate = juce::JSON::parse(seen)["frameRate"];
            if (rate.isDouble() || rate.isInt() || rate.isInt64())
                verdict.frameRate = double(rate);
            // Seconds after the page's start: it has long asked for its size.
            verdict.checks.addArray(checkStartEvents(*events, verdict.storeToSizeMs));
            stage = Stage::screenshot;
        });
        break;
    case Stage::screenshot:
        // Blocks the message thread while the outside tools run, so it is left to the end, when no
        // script is waiting for an answer.
        verdict.checks.add(checkScreenshot(editor.getScreenBounds(), shot));
        finish();
        break;
    case Stage::finished:
        break;
    }
}
} // namespace talvek::smoke
