#include "editor/JuceDesktop.h"

namespace talvek
{
namespace
{
constexpr int closingWaitMs = 500;
}

JuceDesktop::~JuceDesktop()
{
    const auto deadline = juce::Time::getMillisecondCounter() + closingWaitMs;
    for (reap(); !children.empty() && juce::Time::getMillisecondCounter() < deadline; reap())
        juce::Thread::sleep(5);
}

void JuceDesktop::showDialog(juce::FileChooser& chooser, const DialogRequest& request,
                             std::function<void(const juce::URL&)> done)
{
    // A chooser destroyed before it ends drops its callback (JUCE clears it first).
    chooser.launchAsync(request.flags(), [done = std::move(done)](const juce::FileChooser& fc) {
        done(fc.getURLResult());
    });
}

void JuceDesktop::askReplace(const juce::String& question, std::function<void(bool)> done)
{
    const auto options = juce::MessageBoxOptions::makeOptionsOkCancel(juce::MessageBoxIconType::QuestionIcon,
                                                                      "TALVEK", question, "Replace", "Cancel", source);
    juce::AlertWindow::showAsync(options, [done = std::move(done)](int button) { done(button == 1); });
}

void JuceDesktop::reveal(const juce::File& file)
{
    // An argument list, not a shell line: a folder name is never read as a command.
    auto child = std::make_unique<juce::ChildProcess>();
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    if (child->start(juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
        children.push_back(std::move(child));
}

bool JuceDesktop::trash(const juce::File& file)
{
    return file.existsAsFile() && file.moveToTrash() && !file.exists();
}

bool JuceDesktop::dragOut(const juce::File& file)
{
    // X11 takes the dropped file as a percent-encoded URI.
    return juce::DragAndDropContainer::performExternalDragDropOfFiles({ juce::URL(file).toString(false) }, false,
                                                                      source, nullptr);
}

void JuceDesktop::quit()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void JuceDesktop::showAudioSettings()
{
    if (auto& handler = audioSettingsHandler())
        handler();
}

void JuceDesktop::reap()
{
    // isRunning collects a finished child (waitpid with WNOHANG).
    std::erase_if(children, [](const auto& child) { return !child->isRunning(); });
}

std::function<void()>& JuceDesktop::audioSettingsHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace talvek
