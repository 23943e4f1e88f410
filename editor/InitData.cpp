// The page's first picture of the instrument, and the same again as "state" after every load.
#include "editor/TalvekEditor.h"

#include "editor/BuildStamp.h"
#include "processor/TalvekProcessor.h"

// Besides building the object, this stores what it sends in the editor's last... members, so those
// members describe the same picture the page gets.
juce::var TalvekEditor::makeInitData()
{
    juce::DynamicObject::Ptr data(new juce::DynamicObject());

    juce::DynamicObject::Ptr params(new juce::DynamicObject());
    lastPlainValues.resize(hostParams.size());
    for (size_t i = 0; i < hostParams.size(); ++i)
    {
        const auto* p = hostParams[i];
        // getValue is normalised and the page gets plain units: on a linear range of 20 to 220,
        // 0.5 goes out as 120.
        lastPlainValues[i] = p->convertFrom0to1(p->getValue());
        params->setProperty(p->getParameterID(), double(lastPlainValues[i]));
    }
    data->setProperty("params", juce::var(params.get()));
    data->setProperty("store", processor.getUiStore());
    data->setProperty("standalone", isStandalone);
    data->setProperty("library", isStandalone); // the page shows the library exactly when standalone

    const auto& stamp = talvek::buildStamp();
    juce::DynamicObject::Ptr build(new juce::DynamicObject());
    build->setProperty("version", juce::String(stamp.version));
    build->setProperty("commit", juce::String(stamp.commit));
    build->setProperty("date", juce::String(stamp.date));
    data->setProperty("build", juce::var(build.get()));

    const auto engine = processor.getEngineView();
    // One engine view serves as both text and payload, so the two can't differ.
    lastEngineText = juce::JSON::toString(engine, true);
    data->setProperty("engine", engine);

    // Both counters are read before the map: if an edit lands in between, the map sent is newer
    // than the recorded revision, and a later comparison still shows a difference.
    lastMapRevision = processor.mapState.mapRevision.load();
    lastLearnCounter = processor.mapState.learnCounter.load();
    data->setProperty("midimap", processor.getMidiMap());
    return juce::var(data.get());
}
