#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
namespace
{
// Knobs that glide during a morph; every other knob switches halfway.
bool glides(int knob) noexcept
{
    switch (knob)
    {
    case kDensity: case kColor: case kAccent: case kSlide: case kRange: case kGate:
    case kDubDensity: case kBassDensity:
        return true;
    default:
        return false;
    }
}
} // namespace

void Engine::morphStep(double t) noexcept
{
    if (!morphing)
        return;
    // t is loops played over the morph length; a length turned to 0 mid-morph gives +inf or
    // 0/0, and both mean "arrive now".
    if (std::isnan(t))
        t = 1.0;
    t = std::clamp(t, 0.0, 1.0);
    const bool done = t >= 1.0;

    if (done)
        lat = morphTo;
    else
        for (size_t i = 0; i < size_t(numSteps); ++i)
            for (int f = 0; f < numFields; ++f)
                lat[i][f] = morphFrom[i][f] + (morphTo[i][f] - morphFrom[i][f]) * t;

    Knobs k = morphToKnobs;
    if (!done)
        for (int j = 0; j < numKnobs; ++j)
        {
            if (glides(j))
                k[j] = morphFromKnobs[j] + (morphToKnobs[j] - morphFromKnobs[j]) * t;
            else
                k[j] = t < 0.5 ? morphFromKnobs[j] : morphToKnobs[j];
        }
    writePendingKnobs(k);

    if (done)
    {
        ovr = morphOvr;
        morphing = false;
        touchAll();
    }
}
} // namespace talvek
