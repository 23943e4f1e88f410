#include "sound/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace talvek::dsp
{
namespace
{
bool detectAvx() noexcept
{
    __builtin_cpu_init(); // this may run before the runtime's own constructors
    return __builtin_cpu_supports("avx") != 0;
}

const bool avxPresent = detectAvx();

// Compiled for AVX on its own: the rest of the code stays baseline, and this is only called when
// the CPU has it.
__attribute__((target("avx"))) void zeroUpper() noexcept
{
    _mm256_zeroupper();
}
} // namespace

void clearUpperVectorState() noexcept
{
    if (avxPresent)
        zeroUpper();
}

bool hasAvx() noexcept
{
    return avxPresent;
}
} // namespace talvek::dsp
#else
namespace talvek::dsp
{
void clearUpperVectorState() noexcept {}
bool hasAvx() noexcept { return false; }
} // namespace talvek::dsp
#endif
