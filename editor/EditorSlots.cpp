// Slot files: one of the eight pattern slots as a ".talvekslot" file, exported and imported
// through the desktop's dialogs. The engine lock is held only to copy the one slot out or in;
// the JSON and the files are handled outside it.
#include "editor/TalvekEditor.h"

#include "editor/ProjectLocation.h"
#include "editor/ProjectNames.h"
#include "processor/TalvekProcessor.h"
#include "state/EngineJson.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"
#include "state/VarRead.h"

namespace
{
constexpr const char* slotExtension = ".talvekslot";
constexpr const char* slotFormat = "talvekslot";
constexpr const char* programVersion = "0.2.1";

bool isSlotIndex(int i)
{
    return i >= 0 && i < talvek::numSlots;
}

juce::String defaultSlotName(int i)
{
    return "TALVEK slot " + juce::String(juce::int64(i) + 1);
}

// The file a save dialog proposes for name. A name with nothing a file name may hold ("???")
// would leave only the extension, a hidden file, so the slot's own name is proposed instead.
juce::String proposedSlotFileName(const juce::String& name, int i)
{
    auto file = juce::File::createLegalFileName(name).trim();
    if (file.trimCharactersAtStart(". ").isEmpty())
        file = defaultSlotName(i);
    return file.endsWithIgnoreCase(slotExtension) ? file : file + slotExtension;
}
} // namespace

void TalvekEditor::onSlotFile(const juce::String& op, const juce::var& payload)
{
    if (op == "slotExport")
        exportSlot(payload);
    else
        importSlot(payload);
}

void TalvekEditor::slotStatus(const juce::String& text, bool ok)
{
    send("slotfile", talvek::jsonObject({ { "text", text }, { "ok", ok } }));
}

// The text is made before the dialog opens: what is exported is the slot as it was when asked.
void TalvekEditor::exportSlot(const juce::var& payload)
{
    const int i = talvek::varInt(payload.getProperty("i", {}));
    auto name = payload.getProperty("name", {}).toString().trim();
    if (name.isEmpty())
        name = defaultSlotName(i);

    std::optional<talvek::Slot> copy;
    {
        const juce::SpinLock::ScopedLockType sl(processor.engineLock);
        if (isSlotIndex(i) && processor.engine.slots[size_t(i)].used)
            copy = processor.engine.slots[size_t(i)];
    }
    if (!copy)
    {
        slotStatus("Slot " + juce::String(juce::int64(i) + 1) + " is empty.", false);
        return;
    }

    const auto text = talvek::toJsonText(talvek::jsonObject({ { "format", slotFormat },
                                                              { "version", 1 },
                                                              { "app", programVersion },
                                                              { "name", name },
                                                              { "slot", talvek::slotToVar(*copy) } }));
    const auto folder = talvek::productFolder();
    folder.createDirectory();
    launchDialog(slotChooser,
                 { true, "Export TALVEK slot", folder.getChildFile(proposedSlotFileName(name, i)), "*.talvekslot", true },
                 [this, text](const juce::URL& location) {
                     writeChosenFile(location, slotExtension,
                                     [this, text](const juce::File& file) { writeSlotTo(file, text); });
                 });
}

void TalvekEditor::writeSlotTo(const juce::File& file, const juce::String& text)
{
    if (talvek::writeProjectText(file, text).wasOk())
        slotStatus("Exported " + file.getFileName() + ".", true);
    else
        slotStatus("Could not export " + file.getFileName() + ".", false);
}

void TalvekEditor::importSlot(const juce::var& payload)
{
    const int i = talvek::varInt(payload.getProperty("i", {}));
    launchDialog(slotChooser, { false, "Import TALVEK slot", talvek::productFolder(), "*.talvekslot;*.json", false },
                 [this, i](const juce::URL& location) {
                     if (location.isEmpty())
                         return;
                     const auto read = talvek::readProjectLocation(location);
                     talvek::Slot slot;
                     const bool ok = isSlotIndex(i) && talvek::isJsonObject(read.project)
                                  && read.project["format"].toString() == slotFormat
                                  && talvek::slotFromVar(slot, read.project["slot"]);
                     if (!ok)
                     {
                         slotStatus("Not a TALVEK slot: " + read.displayName, false);
                         return;
                     }
                     {
                         const juce::SpinLock::ScopedLockType sl(processor.engineLock);
                         processor.engine.slots[size_t(i)] = slot;
                         // The drum data kept beside the slot was the old pattern's.
                         processor.drumSlots.beatSlots[size_t(i)].filled = false;
                         if (processor.engine.active == i)
                             processor.engine.active = -1;
                     }
                     sendEngine();
                     slotStatus("Imported " + read.displayName + " into slot " + juce::String(i + 1) + ".", true);
                 });
}
