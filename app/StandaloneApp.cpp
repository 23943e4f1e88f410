// The standalone app: JUCE's standalone window and plug-in holder under an application class of
// our own, which adds what JUCE's leaves out on Linux. The files named on the command line open
// once the editor exists; a second launch hands its files to the running app over the
// same-user channel and exits; SIGTERM and SIGINT quit as the close button does; "audio" on the
// page opens the holder's device settings.
#include "app/QuitSignals.h"
#include "app/StandaloneWindow.h"
#include "editor/InstanceChannel.h"
#include "editor/JuceDesktop.h"
#include "editor/LaunchFiles.h"
#include "editor/OpenFileHook.h"

#include <cstdlib>
#include <iostream>

namespace
{
class TalvekStandaloneApp final : public juce::JUCEApplication
{
public:
    TalvekStandaloneApp()
    {
        // The settings file JUCE's own standalone app keeps: ~/.config/TALVEK.settings.
        juce::PropertiesFile::Options options;
        options.applicationName = juce::CharPointer_UTF8(JucePlugin_Name);
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8(JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    // JUCE's single-instance check forwards nothing here; the channel does it instead.
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        const auto files = talvek::launchFiles(getCommandLineParameterArray(), juce::File::getCurrentWorkingDirectory());
        if (const auto socket = talvek::instance::socketPath(std::getenv("XDG_RUNTIME_DIR")))
        {
            std::vector<std::string> paths;
            for (const auto& file : files)
                paths.push_back(file.getFullPathName().toStdString());
            if (handedOver(*socket, paths))
                return;
            // The listening thread only posts; what the paths do happens here, in order.
            listener = talvek::instance::Listener::start(*socket, [](std::vector<std::string> received) {
                juce::MessageManager::callAsync([received = std::move(received)] {
                    if (auto* app = dynamic_cast<TalvekStandaloneApp*>(juce::JUCEApplicationBase::getInstance()))
                        app->openFromAnotherLaunch(received);
                });
            });
            // Another launch that started at the same moment may have taken the socket first.
            if (listener == nullptr && handedOver(*socket, paths))
                return;
        }
        quitSignals = std::make_unique<talvek::QuitSignals>();
        talvek::JuceDesktop::audioSettingsHandler() = talvek::showStandaloneAudioSettings;

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::cerr << "TALVEK needs a display\n";
            setApplicationReturnValue(1);
            quit();
            return;
        }
        mainWindow = std::make_unique<talvek::StandaloneWindow>(getApplicationName(),
                                                                talvek::makeStandaloneHolder(appProperties.getUserSettings()));
        mainWindow->setVisible(true);
        // The editor exists now, and with it the handler; each file opens in turn, later.
        for (const auto& file : files)
            talvek::openFileFromDesktop(file);
    }

    void shutdown() override
    {
        listener.reset();
        talvek::JuceDesktop::audioSettingsHandler() = {};
        mainWindow = nullptr; // the editor's last save
        appProperties.saveIfNeeded();
        quitSignals.reset();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();
        // A dialog still open is closed first; the quit comes once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
            quit();
    }

private:
    // Whether an app already running took (or refused) paths; this launch then ends.
    bool handedOver(const std::string& socket, const std::vector<std::string>& paths)
    {
        const auto handed = talvek::instance::handOver(socket, paths);
        if (handed == talvek::instance::HandOver::noInstance)
            return false;
        if (handed == talvek::instance::HandOver::dropped)
            std::cerr << "TALVEK is running already and did not take these files (at most "
                      << talvek::instance::maxPaths << ")\n";
        setApplicationReturnValue(handed == talvek::instance::HandOver::delivered ? 0 : 1);
        quit();
        return true;
    }

    void openFromAnotherLaunch(const std::vector<std::string>& paths)
    {
        if (mainWindow == nullptr)
            return;
        mainWindow->setMinimised(false);
        mainWindow->toFront(true);
        for (const auto& path : paths)
            talvek::openFileFromDesktop(juce::File(juce::String::fromUTF8(path.c_str())));
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<talvek::instance::Listener> listener;
    std::unique_ptr<talvek::QuitSignals> quitSignals;
    std::unique_ptr<talvek::StandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new TalvekStandaloneApp();
}
