#pragma once
// An editor with its own HOME (so its own product folder), a desktop that answers when told and
// a clock that moves when told; the files are real.

#include "EditorFixture.h"

#include "editor/Clock.h"
#include "editor/RecordingDesktop.h"
#include "state/ProjectFile.h"
#include "editor/ProjectNames.h"
#include "support/TempDir.h"

#include "host/MessagePump.h"

namespace editortest
{
using talvek::runPostedMessages;

// 2026-06-01 12:00:00 UTC.
constexpr juce::int64 clockStartMs = 1780315200000;

struct FilesRig
{
    explicit FilesRig(bool standalone = true) : rig(standalone)
    {
        auto d = std::make_unique<talvek::RecordingDesktop>();
        desktop = d.get();
        rig.editor->setDesktop(std::move(d));
        auto c = std::make_unique<talvek::ManualClock>(clockStartMs);
        clock = c.get();
        rig.editor->setClock(std::move(c));
    }

    TalvekEditor& editor() { return *rig.editor; }
    TalvekProcessor& proc() { return *rig.proc; }
    juce::File folder() const { return TalvekEditor::projectDir(); }
    juce::File file(const juce::String& name) const { return TalvekEditor::projectFile(name); }

    void project(std::initializer_list<std::pair<const char*, juce::var>> fields)
    {
        rig.editor->handlePageEvent("project", obj(fields));
    }

    // The "project" statuses sent since the last call, as "ok: text" or "fail: text".
    juce::StringArray statuses()
    {
        juce::StringArray out;
        for (; statusSeen < rig.page.events.size(); ++statusSeen)
        {
            const auto& e = rig.page.events[statusSeen];
            if (e.name == "project")
                out.add((bool(e.payload["ok"]) ? "ok: " : "fail: ") + e.payload["text"].toString());
        }
        return out;
    }
    // The last "projects" event's names, newest first.
    juce::StringArray listed() const
    {
        const auto sent = rig.page.payloadsOf("projects");
        juce::StringArray names;
        if (!sent.empty())
            for (const auto& entry : *sent.back()["list"].getArray())
                names.add(entry["name"].toString());
        return names;
    }
    // Every name in the product folder, sorted.
    juce::StringArray onDisk() const
    {
        juce::StringArray names;
        for (const auto& f : folder().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.add(f.getFileName());
        names.sort(false);
        return names;
    }

    // A project on disk whose seed tells it apart; modified at the given second, so the list's
    // order is known.
    void writeProject(const juce::String& name, int seed, int modifiedSecond = 0)
    {
        auto project = proc().getProject();
        project.getDynamicObject()->setProperty("engine", obj({ { "seed", seed } }));
        ASSERT_TRUE(talvek::writeProjectFile(file(name), project).wasOk());
        if (modifiedSecond > 0)
            file(name).setLastModificationTime(juce::Time(juce::int64(modifiedSecond) * 1000));
    }
    int seedOf(const juce::File& f) const { return int(talvek::readProjectFile(f)["engine"]["seed"]); }
    int seed() { return int(proc().getProject()["engine"]["seed"]); }

    // A change the project text shows (a knob).
    void change(double density) { rig.editor->onParamEvent(obj({ { "id", "density" }, { "value", density } })); }

    // One editor tick after 1000/30 ms.
    void tick()
    {
        clock->advance(1000.0 / 30.0);
        rig.tick();
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }

    // The test main gave this process a HOME of its own (GLib keeps the first one it reads, so
    // it stays); each rig starts from an empty product folder there.
    struct FreshFolder
    {
        FreshFolder() { talvek::productFolder().deleteRecursively(); }
        ~FreshFolder() { talvek::productFolder().deleteRecursively(); }
    } fresh; // before the editor, which makes its folder
    talvek::test::TempDir outside { "talvek-outside" }; // files elsewhere than the library
    EditorRig rig;
    talvek::RecordingDesktop* desktop = nullptr;
    talvek::ManualClock* clock = nullptr;
    size_t statusSeen = 0;
};
} // namespace editortest
