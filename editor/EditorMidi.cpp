// A part as a MIDI file from the page (the page builds the bytes): stored under a time-stamped
// name in the product folder, then dragged out of the window or shown in the file manager. The
// page's "save" is answered, so it says "saved" only when the file is there.
#include "editor/TalvekEditor.h"

#include "editor/ProjectNames.h"
#include "state/Base64Text.h"
#include "state/FileWrite.h"

namespace
{
// A MIDI file's header chunk: anything shorter is no MIDI file at all.
constexpr size_t shortestMidiFile = 14;

juce::var answer(bool ok, const juce::String& text)
{
    juce::DynamicObject::Ptr o(new juce::DynamicObject());
    o->setProperty("ok", ok);
    o->setProperty("text", text);
    return juce::var(o.get());
}

// The page's name without its ".mid", made legal; the stem ends in the time of day, so a clash
// adds "_2", "_3" ... after the digits.
juce::File midiTarget(const juce::File& folder, const juce::String& name, const juce::Time& now)
{
    auto base = juce::File::createLegalFileName(name);
    if (!base.endsWithIgnoreCase(".mid"))
        base += ".mid";
    base = base.substring(0, base.toLowerCase().lastIndexOf(".mid"));
    const auto stem = base + now.formatted(" %H%M%S");
    auto target = folder.getChildFile(stem + ".mid");
    for (int i = 2; target.exists(); ++i)
        target = folder.getChildFile(stem + "_" + juce::String(i) + ".mid");
    return target;
}
} // namespace

void TalvekEditor::onMidiEvent(juce::var payload)
{
    const auto op = payload.getProperty("op", {}).toString();
    const auto stored = storeMidiFile(payload);
    if (op == "save")
        send("midi", stored ? answer(true, stored->getFileName()) : answer(false, "MIDI file could not be saved."));
    if (!stored)
        return;
    if (op != "drag" || !desktop->dragOut(*stored))
        desktop->reveal(*stored);
}

// A write that fails leaves neither the target nor a part of it.
std::optional<juce::File> TalvekEditor::storeMidiFile(const juce::var& payload)
{
    juce::MemoryBlock bytes;
    if (!talvek::decodeBase64(payload.getProperty("data", {}).toString(), bytes) || bytes.getSize() < shortestMidiFile)
        return std::nullopt;
    const auto folder = talvek::productFolder();
    if (folder.createDirectory().failed())
        return std::nullopt;
    const auto target = midiTarget(folder, payload.getProperty("name", {}).toString(), clock->localTime());
    if (talvek::writeFileSafely(target, bytes.getData(), bytes.getSize()).failed())
        return std::nullopt;
    return target;
}
