#include "sound/Drums.h"

#include <algorithm>
#include <cmath>

namespace talvek::dsp
{
namespace
{
constexpr double audible = 0.00001;   // a voice runs while its envelope is above this
constexpr double awake = 0.0001;      // the section runs while anything is above this
constexpr double butterworthQ = 0.7071;

constexpr std::array<double, 6> hatInitialPhases { 0.11, 0.37, 0.59, 0.73, 0.23, 0.91 };
constexpr std::array<double, 6> hatHz { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };
constexpr std::array<double, 6> zapInitialPhases { 0.41, 0.17, 0.83, 0.29, 0.67, 0.05 };
constexpr std::array<double, 6> zapHz { 338.745, 502.26, 609.84, 862.455, 891.0, 1320.0 };

constexpr std::array<double, 4> spaceSeconds { 0.0371, 0.0533, 0.0719, 0.0893 };
// Each gives a 1.6 s decay (60 dB) for its line length.
constexpr std::array<double, 4> spaceGains { 0.8519958904913633, 0.7944425559721731, 0.7331409872296802,
                                             0.6800839099032658 };

// A band-limited square (+1 in the first half of the cycle, -1 in the second).
inline double blepSquare(double p, double dt) noexcept
{
    double q = p + 0.5;
    if (q >= 1.0)
        q -= 1.0;
    return (p < 0.5 ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(q, dt);
}

// Sum of six squares at the given frequencies, divided by 6: the metallic cluster of the hats
// and the zap.
inline double squareCluster(std::array<double, 6>& phases, const std::array<double, 6>& hz, double sr) noexcept
{
    double sum = 0.0;
    for (std::size_t i = 0; i < 6; ++i)
    {
        const double dt = hz[i] / sr;
        advancePhase(phases[i], dt);
        sum += blepSquare(phases[i], dt);
    }
    return sum / 6.0;
}

inline double wrap01(double p) noexcept { return p - std::floor(p); }
} // namespace

double tomBaseHz(double rootHz) noexcept
{
    double f = std::isfinite(rootHz) && rootHz > 20.0 ? rootHz : 20.0;
    while (f < 87.0)
        f *= 2.0;
    while (f >= 175.0)
        f *= 0.5;
    return f;
}

struct Drums::Setup
{
    double masterTarget = 0.0, duckDepth = 0.0;
    double kickHz = 52.5, kickAmpDecay = 0.0, clickAmount = 0.0, sweepDepth = 0.0, attackStep = 1.0;
    double boomDecay = 0.0, boomTarget = 0.0, drive = 1.0, normaliser = 1.0;
    double snareHz = 185.0, rimHz1 = 500.0, rimHz2 = 1700.0, tomHz = 110.0, tomDecay = 0.0;
    double zapMainDecay = 0.0, zapPingDecay = 0.0, pingWeight = 0.0, brightWeight = 0.0;
    double send = 0.0, hatSend = 0.0, rumble = 0.0;
};

Drums::Drums() noexcept { reset(); }

void Drums::prepare(double sampleRate)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;

    masterSmooth = smoothingCoef(0.03, sr);
    clickHighPassCoef = std::exp(-twoPi * 2000.0 / sr);
    duckAttackSmooth = smoothingCoef(0.004, sr);
    kickPitchDecay = decayFactor(0.022, sr);
    kickClickDecay = decayFactor(0.004, sr);
    boomSmooth = smoothingCoef(0.012, sr);
    closedDecay = decayFactor(0.045, sr);
    openDecay = decayFactor(0.3, sr);
    chokeDecay = decayFactor(0.003, sr);
    rimDecay1 = decayFactor(0.012, sr);
    rimDecay2 = decayFactor(0.008, sr);
    rimNoiseDecay = decayFactor(0.003, sr);
    snarePitchDecay = decayFactor(0.010, sr);
    tomPitchDecay = decayFactor(0.030, sr);
    zapClickDecay = decayFactor(0.004, sr);
    shakerAttackSmooth = smoothingCoef(0.006, sr);
    shakerDecay = decayFactor(0.055, sr);
    spaceDampCoef = std::exp(-twoPi * 900.0 / sr);
    rumbleSmooth = smoothingCoef(0.03, sr);

    hats.bandPass.setBandPass(9500.0, 1.2, sr);
    hats.highPass1.setHighPass(7000.0, butterworthQ, sr);
    hats.highPass2.setHighPass(7000.0, butterworthQ, sr);
    snare.lowPass.setLowPass(3200.0, butterworthQ, sr);
    snare.highPass.setHighPass(300.0, butterworthQ, sr);
    zap.brightBandPass.setBandPass(6500.0, 0.8, sr);
    zap.brightHighPass.setHighPass(4500.0, butterworthQ, sr);
    zap.pingBandPass.setBandPass(3000.0, 4.0, sr);
    shaker.bandPass.setBandPass(7000.0, 1.4, sr);
    shaker.highPass.setHighPass(4000.0, butterworthQ, sr);
    space.lowPass1.setLowPass(170.0, butterworthQ, sr);
    space.lowPass2.setLowPass(170.0, butterworthQ, sr);
    space.highPass.setHighPass(32.0, butterworthQ, sr);

    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto n = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(sr * spaceSeconds[i])));
        if (space.lines[i].size() != n)
            space.lines[i].assign(n, 0.0);
    }

    // The cached snare factors belong to the previous rate.
    snare.decayValid = false;
    prepared = true;
    reset();
}

void Drums::reset() noexcept
{
    noise.state = 0x2545F491u;
    previousWhite = clickNoise = 0.0;
    masterLevel = 0.0;

    kick.phase = kick.pitchEnv = kick.ampEnv = kick.clickEnv = kick.boomEnv = kick.boomAmount = 0.0;
    kick.attackPos = 1.0;
    kick.fadeFrom = kick.gain = 0.0;
    kick.duckEnv = kick.duckTarget = kick.duckDecay = 0.0;
    kick.duckAttack = false;

    hats.phases = hatInitialPhases;
    hats.closedEnv = hats.openEnv = hats.closedGain = hats.openGain = 0.0;
    hats.lastClosed = false;
    hats.bandPass.reset();
    hats.highPass1.reset();
    hats.highPass2.reset();

    rim = Rim {};

    snare.phase = snare.pitchEnv = snare.toneEnv = snare.noiseEnv = snare.gain = 0.0;
    snare.lowPass.reset();
    snare.highPass.reset();

    tom = Tom {};

    zap.phases = zapInitialPhases;
    zap.mainEnv = zap.pingEnv = zap.clickEnv = zap.gain = 0.0;
    zap.brightBandPass.reset();
    zap.brightHighPass.reset();
    zap.pingBandPass.reset();

    shaker.decayEnv = shaker.soundEnv = shaker.gain = 0.0;
    shaker.bandPass.reset();
    shaker.highPass.reset();

    for (auto& line : space.lines)
        std::fill(line.begin(), line.end(), 0.0);
    space.positions.fill(0);
    space.damp.fill(0.0);
    space.lowPass1.reset();
    space.lowPass2.reset();
    space.highPass.reset();
    space.amount = space.peak = 0.0;
    resting = true;
}

bool Drums::isQuiet() const noexcept
{
    return !(masterLevel > awake || kick.ampEnv > awake || kick.duckEnv > awake || hats.closedEnv > awake
             || hats.openEnv > awake || rim.env1 > awake || snare.noiseEnv > awake || tom.ampEnv > awake
             || zap.mainEnv > awake || shaker.decayEnv > awake || shaker.soundEnv > awake
             || space.peak > 0.00001);
}

bool Drums::isActive(const mod::BeatSettings& s, const mod::BeatTriggers& triggers) const noexcept
{
    return s.on || triggers.count > 0 || !isQuiet();
}

void Drums::computeSnareDecay(double snareDecay) noexcept
{
    if (!std::isfinite(snareDecay))
        snareDecay = 0.5;
    if (snare.decayValid && std::abs(snareDecay - snare.decayFor) <= 0.0001)
        return;
    const double u = snareDecay - 0.5;
    snare.noiseDecay = decayFactor(0.13 * std::exp2(3.0 * u), sr);
    snare.toneDecay = decayFactor(0.05 * std::exp2(2.0 * u), sr);
    snare.decayFor = snareDecay;
    snare.decayValid = true;
}

void Drums::applyHit(const mod::BeatTrigger& hit) noexcept
{
    const double g = 0.35 + 0.65 * hit.velocity;
    switch (hit.lane)
    {
        case laneKick:
            // A new hit fades from where the sounding one is instead of clicking to silence.
            kick.fadeFrom = kick.attackPos * kick.ampEnv + (1.0 - kick.attackPos) * kick.fadeFrom;
            kick.attackPos = 0.0;
            kick.pitchEnv = kick.ampEnv = kick.clickEnv = kick.boomEnv = 1.0;
            kick.gain = g;
            kick.duckTarget = std::max(hit.velocity, kick.duckEnv);
            kick.duckDecay = std::exp(-1.0 / std::max(0.9 * hit.length, 1.0));
            kick.duckAttack = true;
            break;
        case laneHat:
            hats.closedEnv = 1.0;
            hats.closedGain = g;
            hats.lastClosed = true;
            break;
        case laneOpen:
            hats.openEnv = 1.0;
            hats.openGain = g;
            hats.lastClosed = false;
            break;
        case laneRim:
            rim.env1 = rim.env2 = rim.noiseEnv = 1.0;
            rim.gain = g;
            break;
        case laneSnare:
            snare.toneEnv = snare.noiseEnv = snare.pitchEnv = 1.0;
            snare.gain = g;
            break;
        case laneTom:
            tom.pitchEnv = tom.ampEnv = 1.0;
            tom.gain = g;
            tom.variant = hit.velocity < 0.6 ? 1.5 : 1.0; // ghost notes a fifth up
            break;
        case laneZap:
            zap.mainEnv = zap.pingEnv = zap.clickEnv = 1.0;
            zap.gain = g;
            break;
        case laneShaker:
            shaker.decayEnv = 1.0;
            shaker.gain = g;
            break;
        default:
            break;
    }
}

bool Drums::statesFinite() const noexcept
{
    const double sum = masterLevel + kick.phase + kick.pitchEnv + kick.ampEnv + kick.clickEnv + kick.fadeFrom
        + kick.duckEnv + hats.closedEnv + hats.openEnv + rim.env1 + rim.env2 + rim.noiseEnv + snare.toneEnv
        + snare.noiseEnv + snare.pitchEnv + tom.ampEnv + tom.pitchEnv + tom.phase + zap.mainEnv + zap.pingEnv
        + shaker.decayEnv + shaker.soundEnv + clickNoise + space.peak + space.amount + space.damp[0]
        + space.damp[1] + space.damp[2] + space.damp[3];
    return std::isfinite(sum);
}

int Drums::render(const mod::BeatSettings& s, double energy, mod::BeatTriggers& triggers, int64_t startTime,
                  int numFrames, float* const* channels) noexcept
{
    if (!prepared || numFrames <= 0 || numFrames > maxFrames || channels == nullptr)
        return 0;
    if (!isActive(s, triggers))
    {
        // Everything left is below -80 dB. Coming to rest in the initial state makes the next
        // hit independent of how long the section sat idle.
        if (!resting)
            reset();
        return 0;
    }
    resting = false;

    // ---- Block set-up -------------------------------------------------------------------
    Setup b;
    // Negative energy thins the drums out: lower level, less ducking.
    const double calm = std::isfinite(energy) ? std::clamp(-energy, 0.0, 1.0) : 0.0;
    b.masterTarget = s.on ? s.masterLevel * (1.0 - calm) : 0.0;
    b.duckDepth = -0.85 * clamp01(s.duck) * (1.0 - calm);

    const double d = clamp01(s.decay), c = clamp01(s.click), boom = clamp01(s.boom);
    b.kickHz = s.kickKeyHz > 0.0 ? s.kickKeyHz : 40.0 + 25.0 * clamp01(s.tune);
    b.kickAmpDecay = decayFactor(0.5 * std::pow(d, 1.3) + 0.08, sr);
    b.clickAmount = std::min(2.0 * c, 1.0);
    b.sweepDepth = (1.7 * c + 0.15) * 3.2;
    b.attackStep = 1.0 / ((std::max(1.0 - 2.0 * c, 0.0) * 0.005 + 0.001) * sr);
    b.boomDecay = decayFactor(0.9 * boom + 0.15, sr);
    b.boomTarget = 0.85 * boom;
    b.drive = 1.2 * boom + 1.8 * (c + 0.5);
    b.normaliser = std::tanh(1.8) / std::tanh(1.8 * (c + 0.5));

    b.snareHz = 185.0 * std::exp2(1.5 * (s.snareTune - 0.5));
    computeSnareDecay(s.snareDecay);

    const double r = std::exp2(1.5 * (s.rimTune - 0.5));
    b.rimHz1 = 500.0 * r;
    b.rimHz2 = 1700.0 * r;

    const double octaves = s.tomTune < 0.0 ? -1.0 : std::clamp(2.0 * (s.tomTune - 0.5), -1.0, 1.0);
    b.tomHz = tomBaseHz(s.rootHz) * std::exp2(std::isfinite(octaves) ? octaves : 0.0);
    b.tomDecay = decayFactor(0.44 * std::pow(clamp01(s.tomDecay), 1.5) + 0.06, sr);

    const double z = clamp01(s.zapTone);
    b.zapMainDecay = decayFactor(0.95 * z + 0.25, sr);
    b.zapPingDecay = decayFactor(0.17 * z + 0.08, sr);
    b.pingWeight = 0.6 * z + 0.25;
    b.brightWeight = 0.35 * z + 0.75;

    b.send = clamp01(s.send);
    b.hatSend = clamp01(s.hatSend);
    b.rumble = clamp01(s.rumble);

    const auto& level = s.level;
    const double invSr = 1.0 / sr;

    // Earliest pending hit, so the queue is scanned only when one falls due.
    auto earliest = [&triggers]() {
        int64_t e = INT64_MAX;
        for (int k = 0; k < triggers.count; ++k)
            e = std::min(e, triggers.items[static_cast<std::size_t>(k)].time);
        return e;
    };
    int64_t nextDue = earliest();

    float* outL = channels[channelLeft];
    float* outR = channels[channelRight];
    float* outDuck = channels[channelDuck];
    float* outSpace = channels[channelSpaceSend];
    float* outHat = channels[channelHatSend];

    for (int i = 0; i < numFrames; ++i)
    {
        if (!s.on && triggers.count == 0 && isQuiet())
        {
            reset();
            return i;
        }
        const int64_t t = startTime + i;

        // Hits due now (or overdue).
        if (t >= nextDue)
        {
            for (int k = 0; k < triggers.count;)
            {
                const mod::BeatTrigger& hit = triggers.items[static_cast<std::size_t>(k)];
                if (hit.time <= t)
                {
                    applyHit(hit);
                    triggers.removeAt(k);
                }
                else
                {
                    ++k;
                }
            }
            nextDue = earliest();
        }

        // Master level.
        masterLevel += (b.masterTarget - masterLevel) * masterSmooth;

        // White noise w and its 2 kHz high-passed copy h.
        const double w = noise.nextBipolar();
        clickNoise = (w + clickNoise - previousWhite) * clickHighPassCoef;
        previousWhite = w;
        const double h = clickNoise;

        // Kick.
        double kickOut = 0.0;
        {
            kick.phase = wrap01(kick.phase + b.kickHz * (1.0 + b.sweepDepth * kick.pitchEnv) * invSr);
            kick.pitchEnv *= kickPitchDecay;
            kick.ampEnv *= b.kickAmpDecay;
            kick.clickEnv *= kickClickDecay;
            kick.attackPos = std::min(kick.attackPos + b.attackStep, 1.0);
            const double amp = kick.ampEnv * kick.attackPos + (1.0 - kick.attackPos) * kick.fadeFrom;
            kick.boomEnv *= b.boomDecay;
            kick.boomAmount += (kick.boomEnv * b.boomTarget - kick.boomAmount) * boomSmooth;
            if (!std::isfinite(kick.boomAmount))
                kick.boomEnv = kick.boomAmount = 0.0;
            if (amp > audible || kick.boomAmount > audible || kick.clickEnv > audible)
            {
                const double x = kick.clickEnv * h * 0.5 * b.clickAmount
                    + std::sin(twoPi * kick.phase) * (kick.boomAmount + amp);
                kickOut = std::tanh(x * b.drive) * b.normaliser * kick.gain * 0.9;
            }
        }

        // Hats (one metallic source, two envelopes).
        double hatsOut = 0.0;
        if (hats.closedEnv > audible || hats.openEnv > audible)
        {
            const double x = squareCluster(hats.phases, hatHz, sr);
            const double filtered = hats.highPass2.process(hats.highPass1.process(hats.bandPass.process(x)));
            hats.closedEnv *= closedDecay;
            hats.openEnv *= hats.lastClosed ? chokeDecay : openDecay; // a closed hat chokes the open one
            hatsOut = filtered
                * (hats.openEnv * hats.openGain * level[laneOpen] + hats.closedEnv * hats.closedGain * level[laneHat])
                * 1.6;
        }

        // Rim.
        double rimOut = 0.0;
        if (rim.env1 > audible)
        {
            advancePhase(rim.phase1, b.rimHz1 * invSr);
            rim.phase2 = wrap01(rim.phase2 + b.rimHz2 * invSr);
            rim.env1 *= rimDecay1;
            rim.env2 *= rimDecay2;
            rim.noiseEnv *= rimNoiseDecay;
            rimOut = (std::sin(twoPi * rim.phase2) * rim.env2 * 0.5 + std::sin(twoPi * rim.phase1) * rim.env1 * 0.6
                      + rim.noiseEnv * h * 0.6)
                * rim.gain * level[laneRim] * 1.3;
        }

        // Snare.
        double snareOut = 0.0;
        if (snare.noiseEnv > audible)
        {
            snare.pitchEnv *= snarePitchDecay;
            snare.phase = wrap01(snare.phase + (1.0 + 0.216 * snare.pitchEnv) * b.snareHz * invSr);
            snare.toneEnv *= snare.toneDecay;
            snare.noiseEnv *= snare.noiseDecay;
            const double n = snare.highPass.process(snare.lowPass.process(w));
            snareOut = std::tanh((n * snare.noiseEnv * 0.9 + std::sin(twoPi * snare.phase) * snare.toneEnv * 0.5) * 1.2)
                * snare.gain * level[laneSnare];
        }

        // Tom.
        double tomOut = 0.0;
        if (tom.ampEnv > audible)
        {
            tom.pitchEnv *= tomPitchDecay;
            tom.phase = wrap01(tom.phase + tom.variant * b.tomHz * (1.0 + 0.6 * tom.pitchEnv) * invSr);
            tom.ampEnv *= b.tomDecay;
            tomOut = std::tanh((std::sin(twoPi * tom.phase) + w * 0.25 * tom.pitchEnv) * 1.4) * tom.ampEnv * tom.gain
                * level[laneTom] * 0.8;
        }

        // Zap.
        double zapOut = 0.0;
        if (zap.mainEnv > audible)
        {
            const double q = squareCluster(zap.phases, zapHz, sr);
            const double bright = zap.brightHighPass.process(zap.brightBandPass.process(q + 0.15 * w));
            const double ping = zap.pingBandPass.process(q);
            zap.mainEnv *= b.zapMainDecay;
            zap.pingEnv *= b.zapPingDecay;
            zap.clickEnv *= zapClickDecay;
            zapOut = (ping * zap.pingEnv * b.pingWeight * 0.9 + zap.mainEnv * bright * b.brightWeight * 1.4
                      + zap.clickEnv * h * 0.12)
                * zap.gain * level[laneZap];
        }

        // Shaker.
        double shakerOut = 0.0;
        if (shaker.decayEnv > audible || shaker.soundEnv > audible)
        {
            shaker.decayEnv *= shakerDecay;
            shaker.soundEnv += (shaker.decayEnv - shaker.soundEnv) * shakerAttackSmooth;
            const double n = shaker.highPass.process(shaker.bandPass.process(w));
            shakerOut = n * shaker.soundEnv * shaker.gain * level[laneShaker] * 0.9;
        }

        // Rumble space: four lines mixed by a Householder reflection, damped at 900 Hz,
        // fed by the kick and band-limited to the sub range on the way out.
        double rumbleOut = 0.0;
        space.amount += (b.rumble - space.amount) * rumbleSmooth;
        if (space.amount > 0.0001 || space.peak > 0.000001)
        {
            double y[4];
            for (std::size_t k = 0; k < 4; ++k)
                y[k] = space.lines[k][static_cast<std::size_t>(space.positions[k])];
            const double sum = y[0] + y[1] + y[2] + y[3];
            for (std::size_t k = 0; k < 4; ++k)
            {
                const double v = (y[k] - 0.5 * sum) * spaceGains[k];
                space.damp[k] = v * (1.0 - spaceDampCoef) + space.damp[k] * spaceDampCoef;
                auto& line = space.lines[k];
                line[static_cast<std::size_t>(space.positions[k])] = space.amount * kickOut + space.damp[k];
                if (++space.positions[k] >= static_cast<int>(line.size()))
                    space.positions[k] = 0;
            }
            const double o = space.highPass.process(space.lowPass2.process(space.lowPass1.process(0.5 * sum)));
            space.peak = std::max(std::abs(o), 0.9999 * space.peak);
            rumbleOut = std::tanh(2.2 * o) * 0.8 * (1.0 - 0.92 * std::min(kick.duckEnv, 1.0)) * space.amount;
        }

        // Mix and the duck.
        const double L = masterLevel;
        const double centre = L * (rumbleOut + 0.9 * rimOut + kickOut + snareOut);
        const double left = centre + L * (zapOut + tomOut + 0.85 * hatsOut + 0.7 * shakerOut);
        const double right = centre + L * (shakerOut + hatsOut + 0.75 * tomOut + 0.8 * zapOut);
        const double hatGroup = shakerOut + hatsOut + 0.5 * zapOut;
        const double spaceSend = L * b.send * (0.5 * rimOut + snareOut + 0.6 * tomOut);
        const double hatSend = L * b.hatSend * hatGroup;

        if (kick.duckAttack)
        {
            kick.duckEnv += (kick.duckTarget - kick.duckEnv) * duckAttackSmooth;
            if (kick.duckEnv >= kick.duckTarget - 0.001)
                kick.duckAttack = false;
        }
        else
        {
            kick.duckEnv *= kick.duckDecay;
        }
        const double duck = 1.0 + b.duckDepth * kick.duckEnv;

        if (!statesFinite() || !std::isfinite(left + right + duck + spaceSend + hatSend))
        {
            // Start again from silence rather than carry a bad value into the mix.
            reset();
            outL[i] = outR[i] = outSpace[i] = outHat[i] = 0.0f;
            outDuck[i] = 1.0f;
            continue;
        }
        outL[i] = static_cast<float>(left);
        outR[i] = static_cast<float>(right);
        outDuck[i] = static_cast<float>(duck);
        outSpace[i] = static_cast<float>(spaceSend);
        outHat[i] = static_cast<float>(hatSend);
    }
    return numFrames;
}
} // namespace talvek::dsp
