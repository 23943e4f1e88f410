#include "state/ChunkForms.h"

#include "state/JsonText.h"
#include "state/MidiJson.h"
#include "state/UiStoreJson.h"

#include <cmath>

namespace talvek
{
void writeChunkForms(juce::ValueTree& tree, const ChunkForms& f)
{
    tree.setProperty("ui", toJsonLine(f.ui), nullptr);
    tree.setProperty("engine", toJsonLine(f.engine), nullptr);
    tree.setProperty("midimap", toJsonLine(f.midimap), nullptr);
    tree.setProperty("lfodraw", toJsonLine(f.lfodraw), nullptr);
    tree.setProperty("clockport", f.clockPort, nullptr);
    tree.setProperty("voiceports", toJsonLine(f.voiceports), nullptr);
    tree.setProperty("midisetup", toJsonLine(f.midisetup), nullptr);
    tree.setProperty("rootseq", toJsonLine(f.rootseq), nullptr);
    tree.setProperty("beat", toJsonLine(f.beat), nullptr);
}

juce::ValueTree parameterTreeFromXml(const juce::XmlElement& root, const juce::Identifier& type,
                                     const ParamKnown& isParam)
{
    juce::ValueTree tree(type);
    juce::StringArray seen;
    int walked = 0;
    for (auto* child : root.getChildIterator())
    {
        if (++walked > maxTreeChildren)
            break;
        if (!child->hasTagName("PARAM"))
            continue;
        const juce::String id = child->getStringAttribute("id");
        if (id.isEmpty() || !isParam || !isParam(id) || seen.contains(id))
            continue;
        seen.add(id);
        juce::ValueTree p("PARAM");
        p.setProperty("id", id, nullptr);
        if (child->hasAttribute("value"))
        {
            // The text is kept as written, so a reloaded chunk saves back byte for byte.
            const juce::String text = child->getStringAttribute("value");
            if (std::isfinite(text.getDoubleValue()))
                p.setProperty("value", text, nullptr);
        }
        tree.appendChild(p, nullptr);
    }
    return tree;
}

std::unique_ptr<ChunkContent> chunkContentFromXml(const juce::XmlElement& root, const juce::Identifier& type,
                                                  const ParamKnown& isParam, const ParamLookup& paramIndexOf)
{
    if (!root.getTagName().equalsIgnoreCase(type.toString()))
        return nullptr;
    auto in = std::make_unique<ChunkContent>();
    auto json = [&root](const char* name) { return parseJson(root.getStringAttribute(name)); };
    in->tree = parameterTreeFromXml(root, type, isParam);
    in->store = uiStoreFromVar(json("ui"));
    in->engine = json("engine");
    in->lfo = lfoDrawFromVar(json("lfodraw"));
    in->map = mapFromVar(json("midimap"), paramIndexOf);
    in->clockPort = root.hasAttribute("clockport") ? root.getStringAttribute("clockport") : juce::String("auto");
    in->voicePorts = voicePortsFromVar(json("voiceports"));
    in->setup = midiSetupFromVar(json("midisetup"));
    in->rootSeq = rootSeqFromVar(json("rootseq"));
    in->beat = beatImageFromVar(json("beat"));
    return in;
}
} // namespace talvek
