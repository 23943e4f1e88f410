#pragma once
// A desktop that notes every request as an object and answers only when told, for tests and
// talvek-host: a dialog waits for answerDialog (a file, any other URL, or cancel), the replace
// question for answerReplace. The trash is the real one (under HOME); a drag never starts, so
// the caller's reveal follows.

#include "editor/Desktop.h"

#include <vector>

namespace talvek
{
class RecordingDesktop final : public Desktop
{
public:
    void showDialog(juce::FileChooser&, const DialogRequest& r, std::function<void(const juce::URL&)> done) override
    {
        note({ { "dialog", r.save ? "save" : "open" },
               { "title", r.title },
               { r.save ? "file" : "folder", r.start.getFullPathName() },
               { "patterns", r.patterns },
               { "warnOverwrite", r.warnOverwrite } });
        // A new dialog takes the place of one still open; the old one's answer is kept only so
        // a test can show that the editor ignores it.
        if (pendingDialog)
            superseded.push_back(std::exchange(pendingDialog, nullptr));
        pendingDialog = std::move(done);
    }
    void askReplace(const juce::String& question, std::function<void(bool)> done) override
    {
        note({ { "replace", question } });
        pendingReplace = std::move(done);
    }
    void reveal(const juce::File& file) override { note({ { "reveal", file.getFullPathName() } }); }
    bool trash(const juce::File& file) override
    {
        note({ { "trash", file.getFullPathName() } });
        return file.existsAsFile() && file.moveToTrash() && !file.exists();
    }
    bool dragOut(const juce::File& file) override
    {
        note({ { "drag", file.getFullPathName() } });
        return false;
    }
    void quit() override { note({ { "quit", true } }); }
    void showAudioSettings() override { note({ { "audioSettings", true } }); }

    bool dialogOpen() const { return pendingDialog != nullptr; }
    bool replaceAsked() const { return pendingReplace != nullptr; }

    // The open dialog ends with location (an empty URL cancels); false when none is open.
    bool answerDialog(const juce::URL& location)
    {
        auto done = std::exchange(pendingDialog, nullptr);
        if (!done)
            return false;
        done(location);
        return true;
    }
    bool answerDialog(const juce::File& file) { return answerDialog(juce::URL(file)); }
    bool cancelDialog() { return answerDialog(juce::URL()); }
    bool answerReplace(bool replace)
    {
        auto done = std::exchange(pendingReplace, nullptr);
        if (!done)
            return false;
        done(replace);
        return true;
    }

    // Answers every dialog a newer one replaced, as a desktop that still delivered them would.
    void answerSupersededDialogs(const juce::URL& location)
    {
        for (auto& done : std::exchange(superseded, {}))
            done(location);
    }

    // The requests, in order, as {"dialog": ...}, {"replace": ...}, {"reveal": PATH} and so on.
    std::vector<juce::var> requests;
    // When set, takes each request in place of the list (talvek-host prints them as they come).
    std::function<void(const juce::var&)> sink;

private:
    void note(std::initializer_list<std::pair<const char*, juce::var>> entries)
    {
        juce::DynamicObject::Ptr o(new juce::DynamicObject());
        for (const auto& [key, value] : entries)
            o->setProperty(key, value);
        if (sink)
            sink(juce::var(o.get()));
        else
            requests.push_back(juce::var(o.get()));
    }

    std::function<void(const juce::URL&)> pendingDialog;
    std::vector<std::function<void(const juce::URL&)>> superseded;
    std::function<void(bool)> pendingReplace;
};
} // namespace talvek
