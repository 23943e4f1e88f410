/*
 * Crops a rectangle of the X root window into a PNG with one ImageMagick command and counts its
 * colours with another; a tool that fails becomes a failed check that carries the reason.
 */
#include "webview/Screenshot.h"

namespace talvek::smoke
{
namespace
{
constexpr int toolTimeoutMs = 20000;

// Runs a tool to its end; its output, or why there is none.
bool runTool(const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess tool;
    if (!tool.start(command))
    {
        output = command[0] + " did not start (scripts/deps.sh installs imagemagick)";
        return false;
    }
    output = tool.readAllProcessOutput().trim();
    if (!tool.waitForProcessToFinish(toolTimeoutMs))
    {
        tool.kill();
        output = command[0] + " did not finish";
        return false;
    }
    if (tool.getExitCode() != 0)
    {
        output = command[0] + " failed: " + output;
        return false;
    }
    return true;
}
} // namespace

Check checkScreenshot(juce::Rectangle<int> area, const juce::File& png)
{
    const juce::String name = "screenshot not blank";
    png.getParentDirectory().createDirectory();
    // Otherwise a picture from an earlier run could be counted if the tool wrote none.
    png.deleteFile();
    // ImageMagick's width, height and offset form: an 800 by 600 area at 10, 20 gives
    // 800x600+10+20.
    const auto geometry = juce::String(area.getWidth()) + "x" + juce::String(area.getHeight()) + "+"
                          + juce::String(area.getX()) + "+" + juce::String(area.getY());
    juce::String output;
    if (!runTool({ "import", "-window", "root", "-crop", geometry, "+repage", png.getFullPathName() }, output))
        return { name, false, output };
    // The number of distinct colours in the picture.
    if (!runTool({ "identify", "-format", "%k", png.getFullPathName() }, output))
        return { name, false, output };
    // Text that does not start with a number reads as 0 and fails, as a single colour does.
    const int colours = output.getIntValue();
    return { name, colours > 1, output + " colours in " + geometry + ", " + png.getFullPathName() };
}
} // namespace talvek::smoke
