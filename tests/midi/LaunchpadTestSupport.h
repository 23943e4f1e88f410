#pragma once
// The Launchpad surface's plain code without the processor: a stand-in for what the input
// handler reads (parameters with the layout's own ranges, knobs, transport, clock, drum cells)
// and text forms of its commands and of the bytes a frame sends, so that tables read plainly.

#include "midi/LaunchpadFrame.h"
#include "midi/LaunchpadInput.h"
#include "processor/ParameterTable.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace talvek::lptest
{
using lp::Param;

struct FakeReads final : lp::LaunchpadReads
{
    FakeReads()
    {
        // Every parameter the surface names, at the layout's default and with its range.
        for (int i = 0; i < int(Param::count); ++i)
            for (const ParamRow& row : parameterTable())
                if (std::string_view(row.id) == lp::paramIds[i])
                    params[Param(i)] = { true, row.defaultValue, row.minValue, row.maxValue };
        knobValues = defaultKnobs;
    }

    void set(Param p, double plain) { params[p].plain = plain; }
    double plainOf(Param p, double normalised) const
    {
        const lp::ParamRead& r = params.at(p);
        return r.minValue + normalised * (r.maxValue - r.minValue);
    }

    lp::ParamRead param(Param p) const override
    {
        const auto it = params.find(p);
        return it == params.end() ? lp::ParamRead {} : it->second;
    }
    Knobs knobs() const override { return knobValues; }
    bool running() const override { return isRunning; }
    int64_t samplePos() const override { return now; }
    double sampleRate() const override { return rate; }
    bool acid2Enabled() const override { return acid2; }
    int32_t pendingRoot() const override { return pendingRootValue; }
    int firstEmptySlot() const override { return firstEmpty; }
    int beatLaneLength(int) const override { return laneLength; }
    lp::BeatCell beatCell(int, int step) const override { return cells[std::size_t(step)]; }

    std::map<Param, lp::ParamRead> params;
    Knobs knobValues;
    bool isRunning = false;
    int64_t now = 0;
    double rate = 48000.0;
    bool acid2 = false;
    int32_t pendingRootValue = -1;
    int firstEmpty = 0;
    int laneLength = 16;
    std::array<lp::BeatCell, 16> cells {};
};

inline std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(v * 10000.0) / 10000.0);
    return text;
}

// One command as text: parameters by id with their plain value ("feel=1"), the rest by kind.
inline std::string describe(const lp::Command& c, const FakeReads& reads)
{
    using K = lp::Command::Kind;
    const std::string a = std::to_string(c.a), b = std::to_string(c.b);
    switch (c.kind)
    {
        case K::setParam: return std::string(lp::paramIds[int(c.param)]) + "=" + number(reads.plainOf(c.param, c.value));
        case K::setFader: return "fader " + a + "/" + b + "=" + number(c.value);
        case K::action: return "action " + a;
        case K::slot: return "slot " + a + (c.b == 1 ? " save" : c.b == 3 ? " toggle" : " mode " + b);
        case K::gridToggle: return std::string("toggle ") + a + (c.b ? " chords" : " acid") + (c.c > 0 ? " accent" : "");
        case K::gridCondition: return std::string("condition ") + a + (c.b ? " chords" : " acid");
        case K::togglePlayRequest: return "playRequest";
        case K::momentary: return "momentary " + a + (c.b ? " on" : " off");
        case K::throwAcid: return std::string("throwAcid ") + (c.a ? "on" : "off");
        case K::throwDub: return std::string("throwDub ") + (c.a ? "on" : "off");
        case K::pendingRoot: return "pendingRoot " + a;
        case K::clearRootSeq: return "clearRootSeq";
        case K::rootSeqEntry: return "rootSeq " + a + "=" + b;
        case K::clearChain: return "clearChain";
        case K::appendChain: return "chain+" + a;
        case K::beatHold: return "hold " + a + (c.b ? " on" : " off");
        case K::beatMuteToggle: return "mute " + a;
        case K::beatEdit: return "edit " + a + "/" + b + "=" + std::to_string(c.c);
        case K::dice: return "dice";
        case K::reinit: return "reinit";
    }
    return "?";
}

inline std::string describe(const lp::Commands& list, const FakeReads& reads)
{
    std::string text;
    for (const lp::Command& c : list)
        text += (text.empty() ? "" : "; ") + describe(c, reads);
    return text;
}

// The surface under test with its stand-in: each gesture returns what it asked of the instrument.
struct Surface
{
    lp::LaunchpadInput input;
    FakeReads reads;

    std::string send(std::initializer_list<int> bytes)
    {
        uint8_t data[16] {};
        int n = 0;
        for (int b : bytes)
            data[n++] = uint8_t(b);
        lp::Commands out;
        input.handle(data, n, reads, out);
        return describe(out, reads);
    }
    std::string press(int button) { return send({ 0xB0, button, 127 }); }
    std::string release(int button) { return send({ 0xB0, button, 0 }); }
    std::string pad(int n, int velocity = 100) { return send({ 0x90, n, velocity }); }
    std::string padOff(int n) { return send({ 0x80, n, 0 }); }
    // Waits ms on the sample clock.
    void wait(double ms) { reads.now += int64_t(ms * reads.rate / 1000.0); }
    const lp::LaunchpadInputState& state() const { return input.state(); }
};

// A frame's messages as hex, " | " between messages.
inline std::string hex(const lp::FrameBytes& f)
{
    std::string text;
    char byte[4];
    for (int i = 0; i < f.messages(); ++i)
    {
        if (i > 0)
            text += " | ";
        for (int k = 0; k < f.messageSize(i); ++k)
        {
            std::snprintf(byte, sizeof byte, k ? " %02X" : "%02X", f.message(i)[k]);
            text += byte;
        }
    }
    return text;
}
} // namespace talvek::lptest
