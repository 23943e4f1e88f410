/*
 * Turns the LED messages of a render into JSON lines, one for each call that carried any. The
 * messages feed one shared picture of the device's LEDs, and a line gives that picture after them,
 * so calls must come in time order. Without an open file the picture is still updated but nothing
 * is written.
 */
#include "host/LedTrace.h"

#include "midi/LaunchpadPortName.h"
#include "state/JsonText.h"

#include <iostream>

int LedTrace::open(const juce::File& f)
{
    path = f;
    file = std::make_unique<talvek::FileReplacement>(f);
    if (file->stream() != nullptr)
        return 0;
    std::cerr << "render: cannot write " << f.getFullPathName() << ": " << file->opening().getErrorMessage() << "\n";
    return 1;
}

juce::String LedTrace::line(juce::int64 sample, const char* via, int sent, const talvek::lp::DeviceLeds& shown)
{
    // The juce::var made from this pointer below takes ownership by reference count. LEDs that
    // were never sent are left out, which sets them apart from LEDs sent a value of 0.
    auto* leds = new juce::DynamicObject();
    for (int n = 0; n < talvek::lp::numLeds; ++n)
        if (shown.everSent(n))
            leds->setProperty(juce::String(n), shown.value(n));
    return talvek::toJsonLine(talvek::jsonObject({ { "sample", sample },
                                                   { "via", via },
                                                   { "mode", talvek::lp::deviceModeName(shown.mode()) },
                                                   { "sent", sent },
                                                   { "leds", juce::var(leds) } }));
}

void LedTrace::device(juce::int64 sample, const std::vector<talvek::test::FakeDeviceLayer::Entry>& entries)
{
    using Entry = talvek::test::FakeDeviceLayer::Entry;
    int sent = 0;
    for (const auto& e : entries)
        if ((e.kind == Entry::now || e.kind == Entry::timed) && talvek::isLaunchpadPort(e.device))
        {
            shown.take(e.bytes.data(), int(e.bytes.size()));
            ++sent;
        }
    if (sent > 0 && file != nullptr)
        *file->stream() << line(sample, "device", sent, shown) << "\n";
}

void LedTrace::host(juce::int64 sample, const juce::MidiBuffer& out, int frameMessages)
{
    if (frameMessages <= 0)
        return;
    // The frame's messages are taken to be the last ones at sample 0. With five messages there and
    // frameMessages 3, indices 0 and 1 are skipped and 2 to 4 are taken.
    int atZero = 0;
    for (const auto meta : out)
        if (meta.samplePosition == 0)
            ++atZero;
    int index = 0, sent = 0;
    for (const auto meta : out)
    {
        // A MidiBuffer is sorted by position, so nothing at sample 0 can follow.
        if (meta.samplePosition != 0)
            break;
        if (index++ >= atZero - frameMessages)
        {
            shown.take(meta.data, meta.numBytes);
            ++sent;
        }
    }
    if (sent > 0 && file != nullptr)
        *file->stream() << line(sample, "host", sent, shown) << "\n";
}

bool LedTrace::commit()
{
    // Without a file there is nothing to write, which counts as success.
    if (file == nullptr)
        return true;
    const auto r = file->commit();
    if (r.failed())
        std::cerr << "render: cannot write " << path.getFullPathName() << ": " << r.getErrorMessage() << "\n";
    return r.wasOk();
}
