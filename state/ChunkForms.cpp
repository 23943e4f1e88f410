#include "state/ChunkForms.h"

#include "state/JsonText.h"
#include "state/MidiJson.h"
#include "state/UiStoreJson.h"
#include "state/VarRead.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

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

std::optional<double> numberFromText(const juce::String& text)
{
    auto p = text.getCharPointer();
    auto digits = [&p] {
        int n = 0;
        while (*p >= '0' && *p <= '9') // ASCII only: no other script's digits
        {
            ++p;
            ++n;
        }
        return n;
    };
    if (*p == '-' || *p == '+')
        ++p;
    int mantissa = digits();
    if (*p == '.')
    {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        if (digits() == 0)
            return std::nullopt;
    }
    if (!p.isEmpty())
        return std::nullopt;
    // The form is checked, so the text is ASCII. JUCE's own reader overflows an int on an
    // exponent of ten or more digits; from_chars reads any length.
    const std::string ascii = text.toStdString();
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    double d = 0.0;
    const auto r = std::from_chars(first, ascii.data() + ascii.size(), d);
    if (r.ec == std::errc::result_out_of_range)
    {
        // Beyond a double: strtod in the C locale says which way (zero or infinity) and keeps
        // the sign, the value JUCE's reader gave for the exponents it could read.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        d = strtod_l(first, nullptr, cLocale);
    }
    else if (r.ec != std::errc())
        return std::nullopt;
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

void writeHeldValues(juce::ValueTree& tree, const HeldValue& held)
{
    static const juce::Identifier value("value");
    for (auto child : tree)
    {
        if (!child.hasType("PARAM") || !held)
            continue;
        const auto h = held(child.getProperty("id").toString());
        if (!h)
            continue;
        const juce::var& stored = child.getProperty(value);
        std::optional<double> reads;
        if (stored.isString())
            reads = numberFromText(stored.toString());
        else if (stored.isDouble() || stored.isInt() || stored.isInt64())
            reads = finiteNumber(stored);
        // The facility's own tolerance: it leaves a value in the tree that is this close.
        if (!reads || std::abs(*reads) > double(std::numeric_limits<float>::max())
            || !juce::approximatelyEqual(float(*reads), *h))
            child.setProperty(value, double(*h), nullptr);
    }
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
            const auto number = numberFromText(text);
            if (number && std::abs(*number) <= double(std::numeric_limits<float>::max()))
                // ... unless the facility's reader (JUCE's) cannot read it: then its number.
                p.setProperty("value", juceReadsExponent(text) ? juce::var(text) : juce::var(*number), nullptr);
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
