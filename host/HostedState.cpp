#include "host/HostedState.h"

#include <cstring>
#include <iostream>

namespace
{
// The VST3 plug-in wrapper ends the component's state with its private data: 8 zero bytes, the
// data, its length as a 64-bit little-endian number and this marker. Hosts see one block.
constexpr const char* privateMarker = "JUCEPrivateData";

// The length of the chunk at the start of a component state: the whole block unless it ends
// with the wrapper's private data, read back the way the wrapper reads it.
size_t chunkLengthInComponentState(const juce::MemoryBlock& state)
{
    const size_t size = state.getSize(), marker = std::strlen(privateMarker);
    const auto* bytes = static_cast<const char*>(state.getData());
    if (size < marker + 2 * sizeof(juce::uint64) || std::memcmp(bytes + size - marker, privateMarker, marker) != 0)
        return size;
    juce::uint64 privateSize = 0;
    std::memcpy(&privateSize, bytes + size - marker - sizeof(juce::uint64), sizeof(privateSize));
    privateSize = juce::ByteOrder::swapIfBigEndian(privateSize);
    const juce::uint64 trailer = privateSize + marker + 2 * sizeof(juce::uint64);
    return trailer <= size ? size_t(size - trailer) : size;
}

juce::XmlElement* componentElement(juce::XmlElement* container)
{
    return container != nullptr && container->hasTagName("VST3PluginState") ? container->getChildByName("IComponent")
                                                                            : nullptr;
}

// The LV2 plug-in wrapper stores the chunk under the property "<plug-in URI>:StateString" as
// one string; lilv writes it as a plain Turtle literal, which JUCE's base64 alphabet never
// needs to escape.
juce::String stateStringKey(const juce::String& pluginUri)
{
    return "<" + pluginUri + ":StateString> \"";
}

juce::String textOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()), int(block.getSize()));
}

// Where the chunk's base64 text lies in a Turtle preset: [start, end), or start < 0.
juce::Range<int> stateStringIn(const juce::String& text, const juce::String& pluginUri)
{
    const auto key = stateStringKey(pluginUri);
    const int at = text.indexOf(key);
    if (at < 0 || text.indexOf(at + 1, key) >= 0)
        return { -1, -1 };
    const int start = at + key.length();
    const int end = text.indexOfChar(start, '"');
    return end < 0 ? juce::Range<int> { -1, -1 } : juce::Range<int> { start, end };
}

const juce::AudioPluginInstance* bundleOf(const juce::AudioProcessor& p)
{
    return dynamic_cast<const juce::AudioPluginInstance*>(&p);
}

bool isLv2(const juce::AudioPluginInstance& bundle)
{
    return bundle.getPluginDescription().pluginFormatName == "LV2";
}
} // namespace

namespace hostedstate
{
bool takeFromVst3(const juce::MemoryBlock& container, juce::MemoryBlock& chunk)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(container.getData(), int(container.getSize()));
    auto* component = componentElement(xml.get());
    juce::MemoryBlock state;
    if (component == nullptr || !state.fromBase64Encoding(component->getAllSubText()))
        return false;
    chunk = juce::MemoryBlock(state.getData(), chunkLengthInComponentState(state));
    return true;
}

juce::MemoryBlock putIntoVst3(const juce::MemoryBlock& container, const juce::MemoryBlock& chunk)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(container.getData(), int(container.getSize()));
    auto* component = componentElement(xml.get());
    juce::MemoryBlock state;
    if (component == nullptr || !state.fromBase64Encoding(component->getAllSubText()))
        return {};
    // The wrapper's private data stays behind the new chunk, as the wrapper itself writes it.
    const size_t ours = chunkLengthInComponentState(state);
    juce::MemoryBlock replaced(chunk);
    replaced.append(static_cast<const char*>(state.getData()) + ours, state.getSize() - ours);
    component->deleteAllTextElements();
    component->addTextElement(replaced.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(*xml, out);
    return out;
}

bool takeFromLv2(const juce::MemoryBlock& container, const juce::String& pluginUri, juce::MemoryBlock& chunk)
{
    const auto text = textOf(container);
    const auto where = stateStringIn(text, pluginUri);
    return where.getStart() >= 0 && chunk.fromBase64Encoding(text.substring(where.getStart(), where.getEnd()));
}

juce::MemoryBlock putIntoLv2(const juce::MemoryBlock& container, const juce::String& pluginUri, const juce::MemoryBlock& chunk)
{
    const auto text = textOf(container);
    const auto where = stateStringIn(text, pluginUri);
    if (where.getStart() < 0)
        return {};
    const auto out = text.substring(0, where.getStart()) + chunk.toBase64Encoding() + text.substring(where.getEnd());
    return juce::MemoryBlock(out.toRawUTF8(), out.getNumBytesAsUTF8());
}
} // namespace hostedstate

bool isHostedBundle(const juce::AudioProcessor& p)
{
    return bundleOf(p) != nullptr;
}

bool readOwnChunk(juce::AudioProcessor& p, juce::MemoryBlock& chunk)
{
    juce::MemoryBlock container;
    p.getStateInformation(container);
    const auto* bundle = bundleOf(p);
    if (bundle == nullptr)
    {
        chunk = container;
        return true;
    }
    const bool taken = isLv2(*bundle)
                           ? hostedstate::takeFromLv2(container, bundle->getPluginDescription().fileOrIdentifier, chunk)
                           : hostedstate::takeFromVst3(container, chunk);
    if (!taken)
        std::cerr << "talvek-host: the " << bundle->getPluginDescription().pluginFormatName
                  << " host's state of the plug-in holds no state chunk\n";
    return taken;
}

bool giveOwnChunk(juce::AudioProcessor& p, const juce::MemoryBlock& chunk)
{
    const auto* bundle = bundleOf(p);
    if (bundle == nullptr)
    {
        p.setStateInformation(chunk.getData(), int(chunk.getSize()));
        return true;
    }
    juce::MemoryBlock container;
    p.getStateInformation(container);
    const auto replaced = isLv2(*bundle)
                              ? hostedstate::putIntoLv2(container, bundle->getPluginDescription().fileOrIdentifier, chunk)
                              : hostedstate::putIntoVst3(container, chunk);
    if (replaced.isEmpty())
    {
        std::cerr << "talvek-host: the " << bundle->getPluginDescription().pluginFormatName
                  << " host's state of the plug-in has no place for a state chunk\n";
        return false;
    }
    p.setStateInformation(replaced.getData(), int(replaced.getSize()));
    return true;
}
