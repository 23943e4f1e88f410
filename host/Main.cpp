// talvek-host: a headless host for TALVEK, for tests and offline work.
#include "host/Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
const char* const usage =
    "usage: talvek-host COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  params                      one tab-separated row per host parameter: index, id, name,\n"
    "                              kind, minimum, maximum, default, and a choice's labels (|)\n"
    "  render --out FILE.wav       render with the transport running on the internal clock\n"
    "         [--seconds S] [--sr 48000] [--block 512] [--seed N]\n"
    "\n"
    "options for every command:\n"
    "  --standalone                construct the processor as the standalone app does\n"
    "  --plugin PATH               load a built VST3 or LV2 bundle instead of the in-process one\n"
    "  --help                      this text\n";
} // namespace

int main(int argc, char** argv)
{
    const Args args(argc, argv, { "standalone", "help" });
    if (args.has("help") || args.words.isEmpty())
    {
        std::cout << usage;
        return args.has("help") ? 0 : 2;
    }

    // Timers and asynchronous calls of the processor need a message manager; no display is used.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto command = args.words[0];
    if (command == "params")
        return paramsCommand(args);
    if (command == "render")
        return renderCommand(args);
    std::cerr << "talvek-host: unknown command '" << command << "'\n" << usage;
    return 2;
}
