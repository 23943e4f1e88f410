#include "host/Instance.h"

#include "processor/TalvekProcessor.h"

#include <iostream>

namespace
{
std::unique_ptr<juce::AudioProcessor> loadPlugin(const juce::String& path, double sampleRate, int blockSize)
{
    juce::AudioPluginFormatManager formats;
    juce::addDefaultFormatsToManager(formats);

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    for (auto* format : formats.getFormats())
    {
        // An LV2 bundle is named by its folder's URI; a VST3 bundle by its path.
        juce::OwnedArray<juce::PluginDescription> found;
        if (format->getName() == "LV2")
        {
            if (!file.getFileName().endsWithIgnoreCase(".lv2"))
                continue;
            for (const auto& id : format->searchPathsForPlugins(juce::FileSearchPath(file.getParentDirectory().getFullPathName()), false, false))
                format->findAllTypesForFile(found, id);
        }
        else if (format->fileMightContainThisPluginType(file.getFullPathName()))
            format->findAllTypesForFile(found, file.getFullPathName());

        for (auto* desc : found)
        {
            if (format->getName() == "LV2" && !desc->fileOrIdentifier.containsIgnoreCase("talvek"))
                continue;
            juce::String error;
            auto instance = formats.createPluginInstance(*desc, sampleRate, blockSize, error);
            if (instance != nullptr)
                return instance;
            std::cerr << "talvek-host: " << error << "\n";
        }
    }
    std::cerr << "talvek-host: no loadable plug-in at " << file.getFullPathName() << "\n";
    return nullptr;
}
} // namespace

std::unique_ptr<juce::AudioProcessor> makeInstance(const Args& args, double sampleRate, int blockSize)
{
    if (args.has("plugin"))
        return loadPlugin(args.get("plugin"), sampleRate, blockSize);

    // The processor reads the wrapper type when it is constructed.
    juce::AudioProcessor::setTypeOfNextNewPlugin(args.has("standalone") ? juce::AudioProcessor::wrapperType_Standalone
                                                                        : juce::AudioProcessor::wrapperType_Undefined);
    return std::make_unique<TalvekProcessor>();
}
