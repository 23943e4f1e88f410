// The standalone app's project library: every project is a file in the product folder, one of
// them is open, and it saves itself a few seconds after it stops changing. A failed save stops
// whatever would leave the project (another one opened, a new one started), so no change is
// lost without the user being told.
#include "editor/TalvekEditor.h"

#include "editor/OpenFileHook.h"
#include "editor/ProjectLocation.h"
#include "editor/ProjectNames.h"
#include "processor/TalvekProcessor.h"
#include "state/FileRead.h"
#include "state/FileWrite.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"
#include "state/VarRead.h"

#include <algorithm>

namespace
{
// A project saves once it has been still this long, and at least this often while it changes.
constexpr juce::int64 stillMs = 3000;
constexpr juce::int64 longestUnsavedMs = 15000;
constexpr int lastNumberedName = 999;
constexpr int seedRange = 1000000000;

bool isProject(const juce::var& project)
{
    return talvek::isJsonObject(project) && project.getProperty("format", {}).toString() == "talvek";
}

struct LibraryEntry
{
    juce::String name;
    juce::int64 modified;
};

// The library's files, newest first. Only names ending exactly ".talvek" count (hidden ones
// too): on Linux "a.TALVEK" is some other file.
std::vector<LibraryEntry> libraryEntries(const juce::File& folder)
{
    std::vector<LibraryEntry> entries;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
        if (file.getFileName().endsWith(talvek::projectExtension))
            entries.push_back({ file.getFileName().dropLastCharacters(int(std::strlen(talvek::projectExtension))),
                                std::max<juce::int64>(0, file.getLastModificationTime().toMilliseconds()) });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.modified > b.modified; });
    return entries;
}
} // namespace

juce::String TalvekEditor::uniqueProjectName(const juce::String& name)
{
    auto n = talvek::cleanProjectName(name);
    if (n.isEmpty())
        n = "Untitled";
    const auto firstFree = [](const juce::String& base, int last) -> juce::String {
        if (!projectFile(base).exists())
            return base;
        for (int i = 2; i <= last; ++i)
            if (!projectFile(base + " " + juce::String(i)).exists())
                return base + " " + juce::String(i);
        return {};
    };
    if (auto free = firstFree(n, lastNumberedName); free.isNotEmpty())
        return free;
    // Every numbered name is taken: the time of day makes another, which is checked as well.
    return firstFree(n + clock->localTime().formatted(" %H%M%S"), std::numeric_limits<int>::max());
}

void TalvekEditor::startLibrary()
{
    projectDir().createDirectory();
    currentProject = uniqueProjectName("Untitled");
    if (projectFile(currentProject).existsAsFile())
        lastSavedText = observedText = currentProjectText();
    else
        saveCurrentProject();
    lastChangeMs = dirtySinceMs = 0;
}

void TalvekEditor::stopLibrary()
{
    saveCurrentProject();
}

bool TalvekEditor::saveCurrentProject()
{
    if (!libraryMode || currentProject.isEmpty())
        return false;
    const auto text = currentProjectText();
    const auto file = projectFile(currentProject);
    if (text == lastSavedText && file.existsAsFile())
    {
        dirtySinceMs = 0;
        return true;
    }
    // A failed write leaves the project dirty, so the autosave tries again.
    if (projectDir().createDirectory().failed() || talvek::writeProjectText(file, text).failed())
        return false;
    observedText = lastSavedText = text;
    dirtySinceMs = 0;
    autosaveFailing = false;
    return true;
}

bool TalvekEditor::saveBeforeLeaving(const juce::String& failure)
{
    if (currentProject.isEmpty() || saveCurrentProject())
        return true;
    projectStatus(failure, false);
    return false;
}

bool TalvekEditor::loadLibraryProject(const juce::String& name, bool saveFirst)
{
    const auto file = projectFile(name);
    const auto project = talvek::readProjectFile(file);
    if (!isProject(project))
    {
        projectStatus("Not a TALVEK project: " + file.getFileName(), false);
        return false;
    }
    if (saveFirst && !saveBeforeLeaving("Could not save " + currentProject + "."))
        return false;
    if (!processor.loadProject(project))
        return false;
    currentProject = name;
    // The project as the instrument now holds it, so the next check sees no change.
    observedText = lastSavedText = currentProjectText();
    dirtySinceMs = 0;
    autosaveFailing = false;
    sendEngine();
    sendMap();
    projectStatus("Opened " + name + ".", true);
    return true;
}

// The embedded first project without its MIDI map (the player's own map stays), or when that
// cannot load, every parameter at its default on a random seed.
bool TalvekEditor::loadFirstProject()
{
    if (const auto resource = provideResource("/firstproject.talvek"))
    {
        auto project = talvek::parseProjectText(resource->data.data(), resource->data.size());
        if (talvek::isJsonObject(project))
            project.getDynamicObject()->removeProperty("midimap");
        if (!project.isVoid() && processor.loadProject(project))
            return true;
    }
    juce::DynamicObject::Ptr params(new juce::DynamicObject());
    for (auto* p : hostParams)
        params->setProperty(p->getParameterID(), p->convertFrom0to1(p->getDefaultValue()));
    thread_local juce::Random random(juce::Random::getSystemRandom().nextInt64());
    const auto fallback = talvek::jsonObject({ { "format", "talvek" },
                                   { "version", 1 },
                                   { "params", juce::var(params.get()) },
                                   { "engine", talvek::jsonObject({ { "seed", random.nextInt(seedRange) } }) },
                                   { "lfodraw", juce::Array<juce::var>() },
                                   { "rootseq", juce::Array<juce::var>() },
                                   { "ui", talvek::jsonObject({ { "talv.perc", "0" }, { "talv.acid2", "0" } }) } });
    return processor.loadProject(fallback);
}

void TalvekEditor::newProject()
{
    if (!saveBeforeLeaving("Could not save " + currentProject + "."))
        return;
    loadFirstProject();
    currentProject = uniqueProjectName("Untitled");
    lastSavedText = {};
    saveCurrentProject();
    sendEngine();
    sendMap();
    projectStatus("New project: " + currentProject + ".", true);
}

// The open project is saved before the imported file is written, so a failed save changes
// nothing at all.
void TalvekEditor::importProjectText(const juce::String& text, const juce::String& fileName)
{
    if (!isProject(talvek::parseProjectText(text.toRawUTF8(), text.getNumBytesAsUTF8())))
    {
        projectStatus("Not a TALVEK project: " + fileName, false);
        return;
    }
    if (!saveBeforeLeaving("Could not save " + currentProject + "."))
        return;
    const auto base = fileName.containsChar('.') ? fileName.upToLastOccurrenceOf(".", false, false) : fileName;
    const auto name = uniqueProjectName(base);
    if (projectDir().createDirectory().failed() || talvek::writeProjectText(projectFile(name), text).failed())
    {
        projectStatus("Could not import " + fileName + ".", false);
        return;
    }
    loadLibraryProject(name, false);
}

void TalvekEditor::onLibraryOp(const juce::String& op, const juce::var& request)
{
    const auto x = currentProject;
    if (op == "list")
    {
    }
    else if (op == "saveNow")
    {
        if (saveCurrentProject())
            projectStatus("Saved " + x + ".", true);
        else
            projectStatus("Could not save " + x + ".", false);
    }
    else if (op == "load")
    {
        const auto n = talvek::cleanProjectName(request.getProperty("name", {}).toString());
        if (n.isNotEmpty() && n != x && projectFile(n).existsAsFile())
            loadLibraryProject(n, true);
    }
    else if (op == "new")
        newProject();
    else if (op == "duplicate")
        duplicateProject();
    else if (op == "rename")
        renameProject(request.getProperty("to", {}).toString());
    else if (op == "delete")
        deleteProject();
    else if (op == "import")
    {
        importProject(); // the list follows the dialog
        return;
    }
    else if (op == "share")
    {
        saveCurrentProject();
        desktop->reveal(projectFile(x));
    }
    else
        return;
    sendProjects();
}

void TalvekEditor::duplicateProject()
{
    const auto x = currentProject;
    const auto failure = "Could not duplicate " + x + ".";
    if (!saveBeforeLeaving(failure))
        return;
    const auto n = uniqueProjectName(x + " copy");
    juce::MemoryBlock bytes;
    if (!talvek::readFileWithin(projectFile(x), talvek::maxTextBytes, bytes)
        || talvek::writeFileSafely(projectFile(n), bytes.getData(), bytes.getSize()).failed())
    {
        projectStatus(failure, false);
        return;
    }
    currentProject = n;
    observedText = lastSavedText = currentProjectText();
    projectStatus("Duplicated: now editing " + n + ".", true);
}

// On Linux "Song" and "song" are two projects, and a move onto an existing file deletes it: a
// name whose file exists is refused unless that file is this project's own (a folder that
// ignores letter case).
void TalvekEditor::renameProject(const juce::String& to)
{
    const auto x = currentProject;
    const auto t = talvek::cleanProjectName(to);
    if (t.isEmpty() || t == x)
        return;
    const auto from = projectFile(x), target = projectFile(t);
    if (target.exists() && !talvek::sameFileOnDisk(target, from))
    {
        projectStatus("There is already a project called " + t + ".", false);
        return;
    }
    saveCurrentProject();
    // Through a name of its own, so a change of letter case alone also moves on such a folder.
    const auto temp = projectDir().getNonexistentChildFile(".rename", talvek::projectExtension, false);
    if (!from.moveFileTo(temp) || !temp.moveFileTo(target))
    {
        projectStatus("Could not rename " + x + ".", false);
        return;
    }
    currentProject = t;
    projectStatus("Renamed to " + t + ".", true);
}

void TalvekEditor::deleteProject()
{
    const auto x = currentProject;
    if (!desktop->trash(projectFile(x)))
    {
        projectStatus("Could not delete " + x + ".", false);
        return;
    }
    // Nothing may save the deleted project on the way out: that would write its file again.
    currentProject = {};
    bool opened = false;
    for (const auto& entry : libraryEntries(projectDir()))
        if ((opened = loadLibraryProject(entry.name, false)))
            break;
    if (!opened)
        newProject();
    projectStatus("Deleted " + x + ". Now open: " + currentProject + ".", true);
}

void TalvekEditor::importProject()
{
    launchDialog(projectChooser,
                 { false, "Import TALVEK project", juce::File::getSpecialLocation(juce::File::userHomeDirectory),
                   "*.talvek;*.json", false },
                 [this](const juce::URL& location) {
                     if (location.isEmpty())
                         return;
                     const auto read = talvek::readProjectLocation(location);
                     importProjectText(read.text, read.displayName);
                     sendProjects();
                 });
}

void TalvekEditor::sendProjects()
{
    juce::Array<juce::var> list;
    for (const auto& entry : libraryEntries(projectDir()))
        list.add(talvek::jsonObject({ { "name", entry.name }, { "modified", entry.modified } }));
    send("projects", talvek::jsonObject({ { "current", currentProject }, { "dir", projectDir().getFullPathName() }, { "list", list } }));
}

// About once a second: a change is noted with its time, and the project is written once it has
// been still for three seconds, or at the latest fifteen seconds after it first differed.
void TalvekEditor::checkAutosave()
{
    const auto now = clock->nowMs();
    const auto text = currentProjectText();
    if (text != observedText)
    {
        observedText = text;
        lastChangeMs = now;
        if (dirtySinceMs == 0 && text != lastSavedText)
            dirtySinceMs = now;
    }
    if (text == lastSavedText || dirtySinceMs == 0)
        return;
    if (now - lastChangeMs < stillMs && now - dirtySinceMs < longestUnsavedMs)
        return;
    if (saveCurrentProject())
        return;
    // Tried again at every check; said once until a save succeeds.
    if (!autosaveFailing)
        projectStatus("Could not save " + currentProject + ".", false);
    autosaveFailing = true;
}

void TalvekEditor::installFileOpenHook()
{
    talvek::setOpenFileHandler([editor = juce::Component::SafePointer<TalvekEditor>(this)](const juce::File& file) {
        if (editor != nullptr)
            editor->onOpenFile(file);
    });
}

void TalvekEditor::releaseFileOpenHook()
{
    talvek::setOpenFileHandler({});
}

void TalvekEditor::onOpenFile(const juce::File& file)
{
    juce::MessageManager::callAsync([editor = juce::Component::SafePointer<TalvekEditor>(this), file] {
        if (editor != nullptr)
            editor->openFromDesktop(file);
    });
}

// A library file has exactly the library folder as its parent and exactly ".talvek" as its
// ending; any other file is imported, so "Song.TALVEK" elsewhere never opens the library's "Song".
void TalvekEditor::openFromDesktop(const juce::File& file)
{
    if (!libraryMode || !file.existsAsFile())
        return;
    if (talvek::realPath(file.getParentDirectory()) == talvek::realPath(projectDir())
        && file.getFileName().endsWith(talvek::projectExtension))
    {
        const auto name = file.getFileName().dropLastCharacters(int(std::strlen(talvek::projectExtension)));
        if (name != currentProject)
            loadLibraryProject(name, true);
    }
    else
    {
        const auto read = talvek::readProjectLocation(juce::URL(file));
        importProjectText(read.text, file.getFileName());
    }
    sendProjects();
}
