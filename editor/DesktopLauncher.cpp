#include "editor/DesktopLauncher.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace talvek
{
namespace
{
constexpr int closingWaitMs = 500;

// Whether execvp would find an executable file of this name, searching PATH as it does
// (an empty entry is the current folder; no PATH means the system's default list).
bool isOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    const juce::String folders = path != nullptr ? path : "/bin:/usr/bin";
    for (const auto& folder : juce::StringArray::fromTokens(folders, ":", ""))
    {
        const auto candidate = (folder.isEmpty() ? juce::String(".") : folder) + "/" + name;
        struct stat info {};
        if (stat(candidate.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode)
            && access(candidate.toRawUTF8(), X_OK) == 0)
            return true;
    }
    return false;
}
} // namespace

DesktopLauncher::~DesktopLauncher()
{
    const auto deadline = juce::Time::getMillisecondCounter() + closingWaitMs;
    for (reap(); ! children.empty() && juce::Time::getMillisecondCounter() < deadline; reap())
        juce::Thread::sleep(5);
}

void DesktopLauncher::reap()
{
    // isRunning collects a finished child (waitpid with WNOHANG).
    std::erase_if(children, [](const auto& child) { return ! child->isRunning(); });
}

void DesktopLauncher::launch(const juce::String& url)
{
    if (! isOnPath("xdg-open"))
        return;
    auto child = std::make_unique<juce::ChildProcess>();
    // No output wanted: the child's stdout and stderr go to /dev/null.
    if (child->start(juce::StringArray { "xdg-open", url }, 0))
        children.push_back(std::move(child));
}
} // namespace talvek
