#include "editor/OpenFileHook.h"

namespace talvek
{
namespace
{
std::function<void(const juce::File&)>& storedHandler()
{
    static std::function<void(const juce::File&)> handler;
    return handler;
}
} // namespace

void setOpenFileHandler(std::function<void(const juce::File&)> handler)
{
    storedHandler() = std::move(handler);
}

void openFileFromDesktop(const juce::File& file)
{
    // A copy: the handler may replace itself (an editor closing as it opens the file).
    if (auto handler = storedHandler())
        handler(file);
}
} // namespace talvek
