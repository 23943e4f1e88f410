#pragma once
// Cheap stand-ins for the libm functions the voices call per sample: tanh for saturators,
// sin of a phase in turns for oscillators and LFOs, exp2 for coefficients and gains, log2 for
// levels in decibels. Plain double arithmetic with no calls and no tables. The only conditions
// are the input clamps of tanh and exp2, written as selects; with -ftrapping-math (the
// default) GCC 12 keeps them as compare-and-branch, always predicted in range, and a loop over
// those two does not vectorise, while with -fno-trapping-math they do. sin vectorises under any
// flags; log2 is branch-free but stays scalar (SSE2 has no 64-bit arithmetic shift).
// They assume the default rounding mode (to nearest) and strict IEEE arithmetic
// (-fno-fast-math): the rounding trick below relies on it. Each states the range it is valid
// for and its largest error there, measured in tests/sound/FastMathTest.cpp against libm.

#include <bit>
#include <cmath>
#include <cstdint>

namespace talvek::dsp
{
// The integer nearest to x (ties to even), for |x| < 2^51: adding 1.5 x 2^52 leaves no bits
// below the units, so the sum is rounded there, and subtracting it back is exact.
inline constexpr double fastRoundMagic = 6755399441055744.0; // 1.5 x 2^52
inline double fastRound(double x) noexcept { return (x + fastRoundMagic) - fastRoundMagic; }

// tanh(x) for a waveshaper. The [11/10] Pade approximant of tanh (the continued fraction
// x / (1 + x^2 / (3 + x^2 / (5 + ...))) cut after 10 levels; its coefficients are integers,
// held exactly), with the input held to +-7, where the approximant is 1 - 3.6e-6.
// Valid for every x: |error| <= 4e-6 x |tanh x| (below -107 dB relative; 3.6e-6 measured, at
// and past the clamp); below |x| = 1 it is within 1e-15 relative (rounding only), and for
// |x| < 1e-154 (x^2 underflows) it returns x exactly.
// Exactly odd, non-decreasing, |result| < 1. NaN gives NaN; +-inf gives +-(1 - 3.6e-6).
// fastTanhOf takes a double or a GCC vector of doubles (a stereo pair in one register); each
// lane then computes exactly what fastTanh does.
template <typename T>
inline T fastTanhOf(T x) noexcept
{
    const T limit = T {} + 7.0;
    // Written so that NaN passes through both comparisons unchanged.
    x = x > limit ? limit : x;
    x = x < -limit ? -limit : x;
    const T s = x * x;
    const T num = (((55.0 * s + 25740.0) * s + 2837835.0) * s + 91891800.0) * s + 654729075.0;
    const T den = ((((s + 1485.0) * s + 315315.0) * s + 18918900.0) * s + 310134825.0) * s + 654729075.0;
    return x * num / den;
}
inline double fastTanh(double x) noexcept { return fastTanhOf(x); }

// sin(2 pi p) for a phase p in turns (an oscillator's or LFO's phase, usually in [0, 1)).
// The phase is reduced exactly to y = p - round p in [-1/2, 1/2]; then
// sin(2 pi y) = y (1/2 - |y|) (1/2 + |y|) R(y^2), which has the zeros at 0 and +-1/2 built in,
// with R a degree-5 polynomial (interpolated at Chebyshev nodes on y^2 in [0, 1/4]). No selects
// at all, so it vectorises under any floating-point flags.
// Valid for |p| < 2^50: |error| <= 4e-9 absolute (below -165 dB of full scale) and, as R
// carries all of it, <= 1e-8 relative even just past the zeros; exact 0 at whole and half
// turns; exactly odd in p; rising on [-1/4, 1/4] and falling on [1/4, 3/4];
// |result| <= 1 + 4e-9. NaN and +-inf give NaN.
// fastSinTurnsOf takes a double or a GCC vector of doubles; each lane then computes exactly
// what fastSinTurns does (a lane's |y| may keep the sign of a zero, which gives the same result).
inline double fastAbsOf(double x) noexcept { return std::abs(x); }
template <typename T>
inline T fastAbsOf(T x) noexcept
{
    return x < 0.0 ? -x : x;
}
template <typename T>
inline T fastSinTurnsOf(T p) noexcept
{
    const T y = p - ((p + fastRoundMagic) - fastRoundMagic);
    const T a = fastAbsOf(y);
    const T s = y * y;
    const T r = ((((-3.1612498260195903 * s + 14.049443531480836) * s - 38.495830637848655) * s
                  + 67.076623066433541) * s - 64.835822721475793) * s + 25.132741154710775;
    return (y * r) * ((0.5 - a) * (0.5 + a)); // 0.5 - a is exact where it is small (Sterbenz)
}
inline double fastSinTurns(double p) noexcept { return fastSinTurnsOf(p); }

// 2^x for a coefficient (a cutoff's octaves, a knob's curve). x = n + f with n = round x and
// |f| <= 1/2; 2^f is its Taylor polynomial to f^7 and 2^n goes straight into the exponent bits.
// Valid for x in [-1022, 1023]: |error| <= 1e-8 x 2^x (7.0e-9 measured, at half-integers). Outside it the input is held there
// (so -inf gives 2^-1022 rather than 0, +inf gives 2^1023); NaN gives NaN. Exact at whole x;
// increasing (the seams at half-integers step up, not down).
inline double fastExp2(double x) noexcept
{
    x = x < -1022.0 ? -1022.0 : x;
    x = x > 1023.0 ? 1023.0 : x;
    const double shifted = x + fastRoundMagic; // the low mantissa bits now hold round(x)
    const double n = shifted - fastRoundMagic;
    const double f = x - n;
    const double poly = ((((((1.5252733804059838e-05 * f + 0.00015403530393381606) * f + 0.0013333558146428441) * f
                            + 0.0096181291076284769) * f + 0.055504108664821576) * f + 0.24022650695910069) * f
                         + 0.69314718055994529) * f + 1.0;
    // (n + 1023) << 52 is 2^n; the shift drops the magic's own bits above the low twelve.
    const std::uint64_t scaleBits = (std::bit_cast<std::uint64_t>(shifted) + 1023u) << 52;
    return poly * std::bit_cast<double>(scaleBits);
}

// log2(x) for a level (a peak on its way to decibels: 20 log10 x = 20 log10(2) log2 x).
// x = 2^k m with m in [sqrt(1/2), sqrt 2), taken from the bits; log2 m = (2 / ln 2) atanh f with
// f = (m - 1) / (m + 1), |f| <= 0.172, by its odd series to f^9.
// Valid for positive normal x (>= 2^-1022, finite): |error| <= 3e-9 x |log2 x| and
// <= 1.1e-9 absolute (2.0e-9 and 1.02e-9 measured, at m = sqrt 2); exact at powers of two; increasing. NaN and +inf give NaN; 0, denormals and
// negative x give meaningless finite values (the callers only pass levels well above 0).
inline double fastLog2(double x) noexcept
{
    constexpr std::uint64_t sqrtHalfBits = 0x3FE6A09E667F3BCDu; // the bits of sqrt(1/2)
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::int64_t k = static_cast<std::int64_t>(bits - sqrtHalfBits) >> 52;
    const double m = std::bit_cast<double>(bits - (static_cast<std::uint64_t>(k) << 52));
    const double f = (m - 1.0) / (m + 1.0);
    const double f2 = f * f;
    const double poly = (((0.3205988979753252 * f2 + 0.41219858311113239) * f2 + 0.57707801635558531) * f2
                         + 0.96179669392597555) * f2 + 2.8853900817779268;
    // x - x is 0 for finite x and NaN for NaN and inf: it carries them through without a branch.
    return (static_cast<double>(k) + f * poly) + (x - x);
}
} // namespace talvek::dsp
