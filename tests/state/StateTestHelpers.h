/*
 * Saves and loads a processor through the same two calls a host makes, and takes chunks apart or
 * builds them. chunkText and chunkOf share one layout: four bytes of magic, four of length, the
 * UTF-8 text and a zero byte. randomise writes straight into the processor's parts, holding the
 * engine lock and the UI store lock for the parts set under them, and ends with refreshExtras so
 * that derived values follow the store.
 */
#pragma once
// Shared pieces of the state tests: a processor with every saved part set to random values, and
// chunk bytes built by hand.

#include "processor/TalvekProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace statetest
{
inline juce::MemoryBlock save(juce::AudioProcessor& p)
{
    juce::MemoryBlock mb;
    p.getStateInformation(mb);
    return mb;
}

inline void load(juce::AudioProcessor& p, const juce::MemoryBlock& mb)
{
    p.setStateInformation(mb.getData(), int(mb.getSize()));
}

// The XML text of a chunk (bytes 8 .. size - 2).
inline juce::String chunkText(const juce::MemoryBlock& mb)
{
    // Without this check the unsigned subtraction below would wrap. The text's extent comes from
    // the block's size and not from the length field, so a chunk with a false length still gives
    // its text.
    if (mb.getSize() < 9)
        return {};
    return juce::String::fromUTF8(static_cast<const char*>(mb.getData()) + 8, int(mb.getSize() - 9));
}

// A chunk around any text, with the length field given or taken from the text.
inline juce::MemoryBlock chunkOf(const juce::String& text, juce::int64 lengthField = -1, juce::uint32 magic = 0x21324356u)
{
    juce::MemoryOutputStream out;
    // writeInt stores the lowest byte first on every platform, so the default magic becomes the
    // bytes 56 43 32 21.
    out.writeInt(juce::int32(magic));
    // A negative argument means the true length, counted in UTF-8 bytes without the closing zero:
    // "é" counts as 2. Any other value is written as given, cut to 32 bits, so a test can make the
    // field disagree with the text.
    out.writeInt(juce::int32(lengthField >= 0 ? juce::uint32(lengthField) : juce::uint32(text.getNumBytesAsUTF8())));
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// Every part the chunk carries set to values a fresh instance would not have.
inline void randomise(TalvekProcessor& p, juce::Random& r)
{
    // Takes normalised values from 0 to 1. Every draw advances r, so adding or moving one changes
    // all later values for the same seed.
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost(r.nextFloat());

    {
        const juce::SpinLock::ScopedLockType lock(p.engineLock);
        auto& e = p.engine;
        // Runs before the direct writes below, so it cannot undo them.
        e.regen(juce::uint32(r.nextInt(999999999)), talvek::defaultKnobs);
        e.lock = r.nextBool();
        for (auto& l : e.lat)
            for (int f = 0; f < talvek::numFields; ++f)
                l[f] = r.nextDouble();
        // Integral knobs get 0, 1 or 2, the others a fraction below 1.
        for (int i = 0; i < talvek::numKnobs; ++i)
            e.homeKnobs[i] = talvek::knobRanges[i].integral ? double(r.nextInt(3)) : r.nextDouble();
        for (int s = 0; s < talvek::numSteps; ++s)
        {
            // Gives -1, 0 or 1, while the cond draws give 0 to 4.
            e.ovr.acid[size_t(s)] = juce::int8(r.nextInt(3) - 1);
            e.ovr.cond[size_t(s)] = juce::int8(r.nextInt(5));
            e.homeOvr.dub[size_t(s)] = juce::int8(r.nextInt(3) - 1);
            e.homeOvr.condDub[size_t(s)] = juce::int8(r.nextInt(5));
            e.ovr.acc[size_t(s)] = juce::int8(r.nextInt(3) - 1);
        }
        // Only every second slot is saved into, so the chunk carries filled slots next to
        // untouched ones. The seed and one knob are then drawn anew to make the slots differ from
        // each other.
        for (int s = 0; s < talvek::numSlots; s += 2)
        {
            e.saveSlot(s, talvek::defaultKnobs);
            e.slots[size_t(s)].seed = juce::uint32(r.nextInt());
            e.slots[size_t(s)].knobs[talvek::kDensity] = r.nextDouble();
        }
        e.chainLen = 5;
        // Entries run from 0 to 7, so the chain can also name an odd slot that was not saved
        // above.
        for (int i = 0; i < 5; ++i)
            e.chain[size_t(i)] = juce::int8(r.nextInt(8));
        e.active = -1;
        for (size_t s = 0; s < p.drumSlots.beatSlots.size(); s += 3)
        {
            auto& b = p.drumSlots.beatSlots[s];
            b.filled = true;
            b.pattern = r.nextInt(7);
            for (auto& d : b.dens)
                d = r.nextDouble();
            for (auto& x : b.seeds)
                x = juce::uint32(r.nextInt());
            for (auto& x : b.lat)
                x = r.nextFloat();
            for (auto& x : b.edits)
                x = r.nextInt(4) - 1;
            for (auto& x : b.len)
                x = 1 + r.nextInt(16);
            for (auto& x : b.cond)
                x = r.nextInt(8);
            for (auto& x : b.rat)
                x = 1 + r.nextInt(4);
        }
    }
    p.internalBpm = 80.0f + 100.0f * r.nextFloat();

    for (int k = 0; k < talvek::numBeatLanes; ++k)
    {
        p.beat.len[size_t(k)] = 1 + r.nextInt(16);
        p.beat.seeds[size_t(k)] = juce::uint32(r.nextInt());
        for (int s = 0; s < talvek::beatLaneSteps; ++s)
        {
            p.beat.edits[size_t(k)][size_t(s)] = r.nextInt(4) - 1;
            p.beat.lat[size_t(k)][size_t(s)] = r.nextFloat();
            p.beat.cond[size_t(k)][size_t(s)] = r.nextInt(8);
            p.beat.rat[size_t(k)][size_t(s)] = 1 + r.nextInt(4);
        }
    }
    p.beat.mute = r.nextInt(256);
    p.beat.drift = r.nextInt(256);

    for (size_t l = 0; l < 2; ++l)
    {
        // Whole thousandths from -1 to 1, so each point has a short decimal text: a draw of 1250
        // becomes 250 and then 0.25.
        for (auto& pt : p.lfoDrawing.lfoDrawPoints[l])
            pt = float(r.nextInt(2001) - 1000) / 1000.0f;
        p.lfoDrawing.lfoDrawSteps[l] = r.nextBool();
    }
    for (auto& x : p.rootSequence.rootSeq)
        x = r.nextInt(13) - 1;

    juce::Array<juce::var> none;
    // The object is reference-counted. The var made from it for setMapFromVar takes the first
    // reference, so it needs no delete.
    auto* map = new juce::DynamicObject();
    map->setProperty("cc|1|74", "k:cutoff");
    map->setProperty("r2|3|10", "k:" + p.paramList[r.nextInt(p.paramList.size())]->getParameterID());
    map->setProperty("rb|16|127", "k:reso");
    map->setProperty("n|10|36", "a:regen");
    map->setProperty("n|2|" + juce::String(r.nextInt(128)), "s:" + juce::String(r.nextInt(8)));
    p.setMapFromVar(juce::var(map));

    p.setPortNames("Interface " + juce::String(r.nextInt(100)), { "", "-", "Synth " + juce::String(r.nextInt(9)), "" });
    for (auto& c : p.portSettings.voiceChannels)
        c = 1 + r.nextInt(16);
    p.portSettings.slideCc = r.nextInt(128);
    p.portSettings.inputNames = { "Keys", "Pads " + juce::String(r.nextInt(9)) };
    p.portSettings.inputMasks = { r.nextInt(7), r.nextInt(7) };

    const juce::ScopedLock lock(p.uiState.uiStoreLock);
    p.uiState.uiStore->setProperty("talv.view", "grid");
    p.uiState.uiStore->setProperty("talv.theme", "paper");
    p.uiState.uiStore->setProperty("talv.acid2", r.nextBool() ? "1" : "0");
    // Quotes, angle brackets, an ampersand and non-ASCII text have to survive both the JSON and
    // the XML escaping.
    p.uiState.uiStore->setProperty("talv.note", juce::String::fromUTF8("caf\xc3\xa9 \"q\" <x> & \xe2\x99\xaa"));
    // Gives the store lock back while refreshExtras runs. At the end of the function unlock is
    // destroyed first and takes the lock again, which lock then releases.
    const juce::ScopedUnlock unlock(p.uiState.uiStoreLock);
    p.refreshExtras();
}
} // namespace statetest
