/*
 * Sorts the arguments in a single pass, where one flag remembers whether a leading dash still
 * marks an option. Paths are only built, not looked up on disk, so a returned file may not exist.
 */
#include "editor/LaunchFiles.h"

namespace talvek
{
std::vector<juce::File> launchFiles(const juce::StringArray& arguments, const juce::File& launchFolder)
{
    std::vector<juce::File> files;
    bool options = true;
    for (const auto& argument : arguments)
    {
        if (options && argument == "--")
        {
            // Only the first "--" is swallowed; a second one names a file called "--".
            options = false;
            continue;
        }
        if (argument.isEmpty() || (options && argument.startsWithChar('-')))
            continue;
        if (argument.startsWithIgnoreCase("file://"))
        {
            // file:///path or file://localhost/path, the path's bytes percent-encoded ("+" is
            // itself: JUCE's decoder would read it as a space).
            const auto rest = argument.substring(7);
            const auto host = rest.upToFirstOccurrenceOf("/", false, false);
            const auto path = rest.substring(host.length());
            if ((host.isNotEmpty() && !host.equalsIgnoreCase("localhost")) || path.isEmpty())
                continue;
            // "/a+b%20c" becomes "/a%2Bb%20c", which decodes to "/a+b c".
            files.push_back(juce::File(juce::URL::removeEscapeChars(path.replace("+", "%2B"))));
        }
        else if (argument.containsIgnoreCase("://"))
            continue;
        else
            files.push_back(launchFolder.getChildFile(argument));
    }
    return files;
}
} // namespace talvek
