// talvek-host state and project: save and load the plug-in's state chunk (in-process or through
// a built VST3 or LV2 bundle, whose hosting wrapper's container is left out of the file) and
// project files (in-process).
#include "host/Commands.h"
#include "host/HostedState.h"
#include "host/Instance.h"

#include "processor/TalvekProcessor.h"
#include "state/FileRead.h"
#include "state/FileWrite.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"

#include <iostream>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

juce::File argFile(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Every file the host writes goes through the one checked writer.
bool written(const juce::File& file, const juce::Result& result)
{
    if (result.failed())
        std::cerr << "talvek-host: cannot write " << file.getFullPathName() << ": " << result.getErrorMessage() << "\n";
    return result.wasOk();
}

bool saveChunk(juce::AudioProcessor& p, const juce::File& file)
{
    juce::MemoryBlock chunk;
    if (!readOwnChunk(p, chunk))
        return false;
    if (!written(file, talvek::writeFileSafely(file, chunk.getData(), chunk.getSize())))
        return false;
    std::cout << "saved " << chunk.getSize() << " bytes to " << file.getFullPathName() << "\n";
    return true;
}

int applyChunk(juce::AudioProcessor& p, const juce::MemoryBlock& chunk, const juce::File& file)
{
    // The in-process processor says whether it took the chunk; a bundle's wrapper cannot, so an
    // in-process processor beside it judges the chunk before the bundle gets it.
    auto* own = dynamic_cast<TalvekProcessor*>(&p);
    std::unique_ptr<TalvekProcessor> judge;
    if (own == nullptr)
    {
        judge = std::make_unique<TalvekProcessor>();
        judge->stopTimer();
    }
    if ((own != nullptr ? own : judge.get())->loadStateChunk(chunk.getData(), int(chunk.getSize())))
        return own != nullptr || giveOwnChunk(p, chunk) ? 0 : 1;
    std::cerr << "talvek-host: " << file.getFullPathName()
              << " is not a TALVEK state chunk (too short, another magic or length, XML that does not parse, "
                 "or another root element); nothing was loaded\n";
    return 2;
}

// A chunk load's exit code: 0 taken, 2 unreadable or refused by the processor (what was given
// is not what the command reads).
int loadChunk(juce::AudioProcessor& p, const juce::File& file)
{
    juce::MemoryBlock chunk;
    // The header, the longest text a reader parses and its terminator.
    if (!talvek::readFileWithin(file, talvek::maxTextBytes + 9, chunk))
    {
        std::cerr << "talvek-host: cannot read " << file.getFullPathName() << " (missing, not a regular file, or too large)\n";
        return 2;
    }
    return applyChunk(p, chunk, file);
}

TalvekProcessor* talvekOf(juce::AudioProcessor& p)
{
    auto* t = dynamic_cast<TalvekProcessor*>(&p);
    if (t == nullptr)
        std::cerr << "talvek-host: projects need the in-process processor (no --plugin)\n";
    return t;
}

bool saveProject(TalvekProcessor& p, const juce::File& file)
{
    if (!written(file, talvek::writeProjectFile(file, p.getProject())))
        return false;
    std::cout << "saved project to " << file.getFullPathName() << "\n";
    return true;
}

bool loadProject(TalvekProcessor& p, const juce::File& file)
{
    if (!file.existsAsFile())
    {
        std::cerr << "talvek-host: cannot read " << file.getFullPathName() << " (missing, or not a regular file)\n";
        return false;
    }
    if (!p.loadProject(talvek::readProjectFile(file)))
    {
        std::cerr << "talvek-host: " << file.getFullPathName() << " is not a TALVEK project\n";
        return false;
    }
    return true;
}

std::unique_ptr<juce::AudioProcessor> prepared(const Args& args)
{
    auto instance = makeInstance(args, hostRate, hostBlock);
    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails(hostRate, hostBlock);
    }
    return instance;
}
} // namespace

int applyStartState(juce::AudioProcessor& p, const Args& args)
{
    if (args.has("state"))
        if (const int rc = loadChunk(p, argFile(args.get("state"))); rc != 0)
            return rc;
    if (args.has("project"))
    {
        auto* t = talvekOf(p);
        if (t == nullptr || !loadProject(*t, argFile(args.get("project"))))
            return 2;
    }
    return 0;
}

int stateCommand(const Args& args)
{
    const juce::String verb = args.words[1], path = args.words[2];
    if (args.words.size() < 3 || (verb != "save" && verb != "load"))
    {
        std::cerr << "state: use 'state save FILE' or 'state load FILE [--save FILE2]'\n";
        return 2;
    }
    auto instance = prepared(args);
    if (instance == nullptr)
        return 1;
    if (verb == "save")
        return saveChunk(*instance, argFile(path)) ? 0 : 1;
    if (const int rc = loadChunk(*instance, argFile(path)); rc != 0)
        return rc;
    if (args.has("save"))
        return saveChunk(*instance, argFile(args.get("save"))) ? 0 : 1;
    return 0;
}

int projectCommand(const Args& args)
{
    const juce::String verb = args.words[1], path = args.words[2];
    if (args.words.size() < 3 || (verb != "save" && verb != "load"))
    {
        std::cerr << "project: use 'project save FILE' or 'project load FILE [--save FILE2]'\n";
        return 2;
    }
    auto instance = prepared(args);
    if (instance == nullptr)
        return 1;
    auto* t = talvekOf(*instance);
    if (t == nullptr)
        return 2;
    // --state CHUNK first: a project of any saved state.
    if (args.has("state"))
        if (const int rc = loadChunk(*t, argFile(args.get("state"))); rc != 0)
            return rc;
    if (verb == "save")
        return saveProject(*t, argFile(path)) ? 0 : 1;
    if (!loadProject(*t, argFile(path)))
        return 2;
    if (args.has("save"))
        return saveProject(*t, argFile(args.get("save"))) ? 0 : 1;
    return 0;
}
