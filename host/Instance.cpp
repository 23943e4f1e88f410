#include "host/Instance.h"

#include "processor/TalvekProcessor.h"

#include <iostream>

namespace
{
void findPlugins(juce::AudioPluginFormatManager& formats, const juce::File& file, juce::OwnedArray<juce::PluginDescription>& found)
{
    for (auto* format : formats.getFormats())
    {
        // The LV2 format loads the one bundle at that path into its world and describes the
        // plug-ins in it, named by their URIs. A copy of the plug-in that its scan of the LV2
        // folders found first shadows the bundle: lilv says so, and nothing is hosted rather
        // than the copy.
        if (!format->fileMightContainThisPluginType(file.getFullPathName()))
            continue;
        juce::OwnedArray<juce::PluginDescription> ofFormat;
        format->findAllTypesForFile(ofFormat, file.getFullPathName());
        for (auto* desc : ofFormat)
            if (format->getName() != "LV2" || desc->fileOrIdentifier.containsIgnoreCase("talvek"))
                found.add(new juce::PluginDescription(*desc));
    }
}
} // namespace

InstanceMaker::InstanceMaker(const Args& args)
    : hosted(args.has("plugin")), standalone(args.has("standalone"))
{
    if (!hosted)
        return;
    bundle = juce::File::getCurrentWorkingDirectory().getChildFile(args.get("plugin"));
    juce::addDefaultFormatsToManager(formats);
    findPlugins(formats, bundle, found);
}

std::unique_ptr<juce::AudioProcessor> InstanceMaker::make(double sampleRate, int blockSize)
{
    if (!hosted)
    {
        // The processor reads the wrapper type when it is constructed.
        juce::AudioProcessor::setTypeOfNextNewPlugin(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                : juce::AudioProcessor::wrapperType_Undefined);
        auto own = std::make_unique<TalvekProcessor>();
        // The hardware port manager reaches the machine's devices; a render turns it on only
        // over stand-in devices.
        own->portManagerEnabled = false;
        return own;
    }
    for (auto* desc : found)
    {
        juce::String error;
        auto instance = formats.createPluginInstance(*desc, sampleRate, blockSize, error);
        if (instance != nullptr)
            return instance;
        std::cerr << "talvek-host: " << error << "\n";
    }
    std::cerr << "talvek-host: no loadable plug-in at " << bundle.getFullPathName() << "\n";
    return nullptr;
}

std::unique_ptr<juce::AudioProcessor> makeInstance(const Args& args, double sampleRate, int blockSize)
{
    return InstanceMaker(args).make(sampleRate, blockSize);
}
