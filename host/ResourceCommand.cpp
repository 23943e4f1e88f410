// talvek-host resource: what the plug-in window's web view is served for a request path, from
// the same table and lookup the editor uses.
#include "host/Commands.h"

#include "editor/ResourceTable.h"
#include "state/FileWrite.h"

#include <iostream>

int resourceCommand(const Args& args)
{
    const auto resource = talvek::findPageResource(args.words[1]);
    if (!resource)
    {
        std::cout << "-\n";
        return 1;
    }
    if (args.has("out"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(args.get("out"));
        const auto result = talvek::writeFileSafely(file, resource->data.data(), resource->data.size());
        if (result.failed())
        {
            std::cerr << "talvek-host: cannot write " << file.getFullPathName() << ": " << result.getErrorMessage() << "\n";
            return 1;
        }
    }
    std::cout << resource->mimeType << "\t" << resource->data.size() << "\n";
    return 0;
}
