#include "processor/TalvekProcessor.h"

#include "processor/EditorFactory.h"
#include "processor/InFilter.h"

#include "engine/PerfMacros.h"

std::atomic<TalvekProcessor*> TalvekProcessor::lpOwner { nullptr };

const char* const TalvekProcessor::lpFaderIds[3][8] = {
    { "density", "color", "accent", "slide", "drift", "gravity", "energy", "bassDensity" },
    { "cutoff", "reso", "envmod", "decay", "dubCutoff", "dubDecay", "fb", "verb" },
    { "acid2Density", "acid2Slide", "acid2Cutoff", "acid2Reso", "acid2Env", "acid2Level", "percDensity", "percLevel" },
};

namespace
{
template <typename Array, typename Value>
void storeAll(Array& a, Value v)
{
    for (auto& x : a)
        x.store(v);
}
} // namespace

namespace
{
// The message thread held still, when there is one and the caller is not on it.
std::unique_ptr<juce::MessageManagerLock> lockMessageThreadIfElsewhere()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        return nullptr;
    return std::make_unique<juce::MessageManagerLock>();
}
} // namespace

TalvekProcessor::TalvekProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput(juce::String::fromUTF8("Sa\xc3\xad" "da"), juce::AudioChannelSet::stereo(), true)),
      offThreadLock(lockMessageThreadIfElsewhere()),
      parameters(*this, nullptr, juce::Identifier("TALVEK"), talvek::createLayout()),
      isStandalone(wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    sequencer.requestPlay(!isStandalone);
    // The standalone application listens to a line input; hosts route audio into plug-ins
    // themselves, so those keep no input bus.
    if (isStandalone)
        addBus(true);

    cache.fill(parameters);
    setLfoDraw({});

    // A fresh instance already has a pattern: a random seed with the knobs' defaults.
    engine.rng = juce::uint32(juce::Random::getSystemRandom().nextInt());
    const juce::uint32 firstSeed = engine.newSeed();
    engine.regen(firstSeed, readKnobs());

    storeAll(armedValues, -1.0f);

    buildIndexTables();
    diceRandom.setSeedRandomly();

    // On Linux the per-user application data folder is ~/.config; the product keeps its own
    // folder inside it.
    dataFolder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile("TALVEK");
    makeServices();

    // The darkening frame of a close goes out through the same single producer as the frames.
    lpPorts.beforeClose = [this](talvek::MidiOutPort& out) { darkenOnClose(out); };

    startTimerHz(60);
    offThreadLock.reset(); // built whole: the message thread may call in from here on
}

TalvekProcessor::~TalvekProcessor()
{
    offThreadLock = lockMessageThreadIfElsewhere();
    stopTimer();
    // The app's inputs go back to its player before the settings the filter reads are gone.
    inFilter.reset();
    // The device's ports go before anything they call into, and the owner slot must never
    // point at a destroyed instance.
    lpPorts.closePorts();
    lpPorts.beforeClose = nullptr; // what it reaches goes before the ports do
    // The synths hear all-notes-off before their ports go.
    portManager.closeAll();
}

void TalvekProcessor::buildIndexTables()
{
    for (auto* p : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        if (ranged == nullptr || paramList.size() >= maxIndexedParams)
            continue;
        const int index = paramList.size();
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*>(ranged))
            paramKind[size_t(index)] = choice->choices.size();
        else if (dynamic_cast<juce::AudioParameterBool*>(ranged) != nullptr)
            paramKind[size_t(index)] = 2;
        else if (dynamic_cast<juce::AudioParameterInt*>(ranged) != nullptr)
            paramKind[size_t(index)] = -1;
        paramList.add(ranged);
    }

    indices.fill(lpFaderIds);
    for (size_t i = 0; i < lpParamIndex.size(); ++i)
        lpParamIndex[i] = paramIndex(talvek::lp::paramIds[i]);
}

talvek::Knobs TalvekProcessor::readKnobs() const
{
    if (engine.pendingKnobsValid)
        return engine.pendingKnobs;
    talvek::Knobs k = talvek::defaultKnobs;
    for (int i = 0; i < talvek::numKnobs; ++i)
        if (cache.knobParams[i] != nullptr)
            k[i] = double(cache.knobParams[i]->load(std::memory_order_relaxed));
    return k;
}

talvek::Knobs TalvekProcessor::perfKnobs(talvek::Knobs k) const
{
    talvek::PerfInputs in;
    in.sway = double(talvek::load(cache.sway));
    in.unlockedLoops = engine.unlockedLoops;
    in.fillHeld = momentary[0];
    in.energy = double(talvek::load(cache.energy));
    return talvek::applyPerfMacros(k, in);
}

int TalvekProcessor::paramIndex(const juce::String& id) const
{
    for (int i = 0; i < paramList.size(); ++i)
        if (paramList.getUnchecked(i)->getParameterID() == id)
            return i;
    return -1;
}

juce::String TalvekProcessor::paramIdAt(int index) const
{
    return index >= 0 && index < paramList.size() ? paramList.getUnchecked(index)->getParameterID() : juce::String();
}

bool TalvekProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference(0);
    if (out != juce::AudioChannelSet::stereo() && out != juce::AudioChannelSet::mono())
        return false;
    if (!isStandalone || layouts.inputBuses.isEmpty())
        return true;
    const auto in = layouts.inputBuses.getReference(0);
    return in.isDisabled() || in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono();
}

bool TalvekProcessor::canAddBus(bool isInput) const
{
    return isInput && isStandalone && getBusCount(true) == 0;
}

bool TalvekProcessor::canApplyBusCountChange(bool isInput, bool isAdding, BusProperties& out)
{
    if (!isAdding || !canAddBus(isInput))
        return false;
    out.busName = "Entrada";
    out.defaultLayout = juce::AudioChannelSet::stereo();
    out.isActivatedByDefault = true;
    return true;
}

void TalvekProcessor::prepareToPlay(double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite(newSampleRate) ? newSampleRate : 44100.0;
    prepareSound();
    prepareMidi(samplesPerBlock);
}

juce::AudioProcessorEditor* TalvekProcessor::createEditor()
{
    return createTalvekEditor(*this);
}

void TalvekProcessor::timerCallback()
{
    runServices();
    findStandaloneInputs();
    housekeeping.crossfadeSlots();
    housekeeping.publishKnobs();
    housekeeping.applyPendingValues();
    commitLearn();
    lpPorts.tick(talvek::load(cache.launchpad) > 0.5f);
    clockPortTick();
}
