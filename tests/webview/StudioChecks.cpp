/*
 * Turns what was recorded from the running page into named pass or fail checks, each with the text
 * that was seen. The check functions share no state and can run in any order. Malformed JSON or a
 * field of the wrong type ends as a failed check. readStudioLayout feeds checkLayoutReport: the
 * void var it gives for an unusable file becomes that function's one failed check.
 */
#include "webview/StudioChecks.h"

namespace talvek::smoke
{
namespace
{
juce::String oneLine(const juce::var& v)
{
    return juce::JSON::toString(v, juce::JSON::FormatOptions {}.withSpacing(juce::JSON::Spacing::none));
}

bool isNumber(const juce::var& v)
{
    // A var converts a bool or a numeric string to a number without complaint, so the type is
    // tested before any cast.
    return v.isInt() || v.isInt64() || v.isDouble();
}

juce::String describe(const PageEvent& e)
{
    return e.name + " " + oneLine(e.payload);
}
} // namespace

juce::Array<Check> checkStartEvents(const PageEventLog& events, double& gapMs)
{
    gapMs = -1.0;
    juce::Array<Check> out;

    // The empty test must come first, since front() needs an element. A numeric 0 would also read
    // as "0" through toString, so isString insists on the text.
    const bool storeFirst = !events.empty() && events.front().name == "store"
                            && events.front().payload["key"].toString() == "talv.perc"
                            && events.front().payload["value"].isString() && events.front().payload["value"].toString() == "0";
    out.add({ "first event hides the percussion", storeFirst, events.empty() ? juce::String("no event") : describe(events.front()) });

    const PageEvent* size = nullptr;
    for (const auto& e : events)
        if (e.name == "window" && e.payload["op"].toString() == "size")
        {
            size = &e;
            break;
        }
    // A gap needs both ends, so gapMs keeps its -1 here; a size event that did come is still shown
    // in the failed check.
    if (size == nullptr || !storeFirst)
    {
        out.add({ "window size after the store", false, size == nullptr ? juce::String("no window size") : describe(*size) });
        return out;
    }
    gapMs = size->ms - events.front().ms;
    // Both limits count as in time: a store at 120 ms and a size at 385 ms give 265, which passes.
    const bool inTime = gapMs >= sizeGapMinMs && gapMs <= sizeGapMaxMs;
    const bool studio = size->payload["view"].toString() == "full";
    out.add({ "window size after the store", inTime && studio,
              juce::String(juce::roundToInt(gapMs)) + " ms later, " + describe(*size) });
    return out;
}

juce::var readStudioLayout(const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    const auto layout = juce::JSON::parse(file.loadFileAsString());
    // Valid JSON that lacks one of these fields is refused like a missing file, so a caller may
    // cast both numbers untested.
    if (layout["ids"].getArray() == nullptr || !isNumber(layout["studioControls"]) || !isNumber(layout["studioHeight"]))
        return {};
    return layout;
}

juce::Array<Check> checkLayoutReport(const juce::String& reportJson, const juce::var& layout)
{
    const juce::var r = juce::JSON::parse(reportJson);
    juce::Array<Check> out;
    if (layout.isVoid())
    {
        out.add({ "studio layout file", false, "cannot read it" });
        return out;
    }

    const auto* missing = r["missing"].getArray();
    out.add({ "fixed ids", missing != nullptr && missing->isEmpty(),
              missing == nullptr ? reportJson : "missing: " + oneLine(r["missing"]) });

    const int expected = int(layout["studioControls"]);
    out.add({ "studio controls", isNumber(r["shown"]) && int(r["shown"]) == expected,
              oneLine(r["shown"]) + " shown of " + oneLine(r["built"]) + " built, " + juce::String(expected) + " expected" });

    const double height = double(layout["studioHeight"]);
    // Half a pixel of rounding is allowed: against 700, 700.4 passes and 700.5 fails.
    out.add({ "app height", isNumber(r["height"]) && std::abs(double(r["height"]) - height) < 0.5, oneLine(r["height"]) + " px" });
    return out;
}

Check checkHeaderRefresh(const juce::String& reportJson)
{
    const juce::var r = juce::JSON::parse(reportJson);
    const auto* calls = r["calls"].getArray();
    if (calls == nullptr || !isNumber(r["since"]) || !isNumber(r["now"]))
        return { "header refresh running", false, reportJson };

    juce::StringArray gaps;
    bool numbers = true;
    for (int i = 0; i < calls->size(); ++i)
    {
        // Once an entry is no number the flag stays false, so a gap is taken only between two
        // tested entries.
        numbers = numbers && isNumber((*calls)[i]);
        if (i > 0 && numbers)
            gaps.add(juce::String(juce::roundToInt(double((*calls)[i]) - double((*calls)[i - 1]))));
    }
    const double waited = double(r["now"]) - double(r["since"]);
    // One refresh fewer than the half seconds that fit is enough: 2000 ms gives 4 - 1 = 3. A short
    // wait of 700 ms gives 1 - 1 = 0, raised to 1 so that an empty list never passes.
    const int enough = juce::jmax(1, int(waited / 500.0) - 1);
    const bool recent = numbers && !calls->isEmpty() && double(r["now"]) - double(calls->getLast()) < 1000.0;
    return { "header refresh running", numbers && calls->size() >= enough && recent,
             juce::String(calls->size()) + " in " + juce::String(juce::roundToInt(waited)) + " ms, gaps " + gaps.joinIntoString(",") };
}
} // namespace talvek::smoke
