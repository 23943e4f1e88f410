// The plug-in's own chunk taken out of, and put into, the containers JUCE's hosting classes keep
// for a VST3 and an LV2 bundle.
#include "host/HostedState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::MemoryBlock bytes(const char* text)
{
    return juce::MemoryBlock(text, std::strlen(text));
}

// The component state as the VST3 plug-in wrapper writes it: the chunk, then 8 zero bytes,
// its private data, the private data's length and the marker.
juce::MemoryBlock componentState(const juce::MemoryBlock& chunk, const juce::MemoryBlock& privateData)
{
    juce::MemoryOutputStream out;
    out.write(chunk.getData(), chunk.getSize());
    out.writeInt64(0);
    out.write(privateData.getData(), privateData.getSize());
    out.writeInt64(juce::int64(privateData.getSize()));
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

juce::MemoryBlock vst3Container(const juce::MemoryBlock& componentBytes)
{
    juce::XmlElement xml("VST3PluginState");
    xml.createNewChildElement("IComponent")->addTextElement(componentBytes.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(xml, out);
    return out;
}

juce::MemoryBlock componentOf(const juce::MemoryBlock& container)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(container.getData(), int(container.getSize()));
    juce::MemoryBlock out;
    if (xml != nullptr && xml->getChildByName("IComponent") != nullptr)
        out.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText());
    return out;
}

const juce::String uri = "urn:talvek:talvek";

juce::MemoryBlock lv2Container(const juce::String& stateLines)
{
    const juce::String text = "<urn:talvek:talvek/savedState>\n\ta pset:Preset ;\n\tstate:state [\n" + stateLines + "\t] .\n";
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

TEST(HostedState, Vst3ChunkComesOutWithoutTheWrappersDataAndGoesInBeforeIt)
{
    const auto chunk = bytes("VC2!chunk one"), other = bytes("VC2!a longer chunk two"), priv = bytes("bypass tree");
    struct Case
    {
        const char* name;
        juce::MemoryBlock component, expected;
    };
    // A trailer whose length does not fit the block is no trailer: all of it is the chunk.
    juce::MemoryBlock lying = componentState(chunk, priv);
    static_cast<char*>(lying.getData())[lying.getSize() - 15 - 8] = char(0x7f);
    const Case cases[] = {
        { "with private data", componentState(chunk, priv), chunk },
        { "with empty private data", componentState(chunk, {}), chunk },
        { "without a trailer", chunk, chunk },
        { "a trailer that does not fit", lying, lying },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock got;
        ASSERT_TRUE(hostedstate::takeFromVst3(vst3Container(c.component), got)) << c.name;
        EXPECT_TRUE(got == c.expected) << c.name;
    }

    const auto replaced = hostedstate::putIntoVst3(vst3Container(componentState(chunk, priv)), other);
    EXPECT_TRUE(componentOf(replaced) == componentState(other, priv));
    juce::MemoryBlock back;
    ASSERT_TRUE(hostedstate::takeFromVst3(replaced, back));
    EXPECT_TRUE(back == other);

    // Not the VST3 host's container: the plug-in's own chunk, or XML of another shape.
    juce::MemoryBlock ownChunk;
    juce::AudioProcessor::copyXmlToBinary(juce::XmlElement("TALVEK"), ownChunk);
    juce::MemoryBlock none;
    EXPECT_FALSE(hostedstate::takeFromVst3(ownChunk, none));
    EXPECT_TRUE(hostedstate::putIntoVst3(ownChunk, other).isEmpty());
    EXPECT_TRUE(hostedstate::putIntoVst3(bytes("plain text"), other).isEmpty());
}

TEST(HostedState, Lv2ChunkIsTheStateStringOfThePreset)
{
    const auto chunk = bytes("VC2!chunk one"), other = bytes("VC2!another");
    const juce::String line = "\t\t<urn:talvek:talvek:StateString> \"" + chunk.toBase64Encoding() + "\"\n";
    const auto container = lv2Container(line);
    juce::MemoryBlock got;
    ASSERT_TRUE(hostedstate::takeFromLv2(container, uri, got));
    EXPECT_TRUE(got == chunk);

    const auto replaced = hostedstate::putIntoLv2(container, uri, other);
    ASSERT_TRUE(hostedstate::takeFromLv2(replaced, uri, got));
    EXPECT_TRUE(got == other);
    // Everything around the string stays as it was.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(replaced.getData()), int(replaced.getSize()));
    EXPECT_EQ(text, juce::String::fromUTF8(static_cast<const char*>(container.getData()), int(container.getSize()))
                        .replace(chunk.toBase64Encoding(), other.toBase64Encoding()));

    // No string, one of another plug-in, or two: no chunk and no place for one.
    const juce::String refused[] = {
        "",
        "\t\t<urn:other:plugin:StateString> \"" + chunk.toBase64Encoding() + "\"\n",
        line + line,
    };
    for (const auto& lines : refused)
    {
        EXPECT_FALSE(hostedstate::takeFromLv2(lv2Container(lines), uri, got)) << lines;
        EXPECT_TRUE(hostedstate::putIntoLv2(lv2Container(lines), uri, other).isEmpty()) << lines;
    }
}
