#pragma once
// The allocation and lock probe: counts heap allocations, frees and blocking lock entries made on
// a thread while it is marked as the audio thread (a ProbeScope is alive on it), with the call
// stack of the first few, so a test can list what allocated by name.
//
// Link tests/support/AllocProbe.cpp into the executable (once): it replaces the global operator
// new and delete and interposes malloc, free and pthread's blocking waits for the whole process.
// Allocations on unmarked threads are passed through uncounted. Under AddressSanitizer or
// ThreadSanitizer, which own the allocator, the probe is off (probeAvailable() is false). Under
// RealtimeSanitizer its counters are off too, and probeDuring runs the work in a non-blocking
// function instead, so the sanitizer stops at the first allocation or blocking call in it.

#include <cstddef>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(realtime_sanitizer)
#define TALVEK_RTSAN 1
#endif
#endif

namespace talvek::test
{
#if TALVEK_RTSAN
// The sanitizer treats everything called from here as real-time code.
template <typename Fn>
void realtimeCall(Fn& fn) [[clang::nonblocking]]
{
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wfunction-effects"
    fn();
#pragma clang diagnostic pop
}
constexpr bool realtimeSanitized = true;
#else
constexpr bool realtimeSanitized = false;
#endif

struct ProbeCounts
{
    long allocations = 0; // operator new, malloc, calloc, realloc, aligned forms
    long frees = 0;       // operator delete, free (of a non-null pointer)
    long locks = 0;       // pthread_mutex_lock, condition and semaphore waits, sleeps

    long total() const { return allocations + frees + locks; }
    ProbeCounts& operator+=(const ProbeCounts& o)
    {
        allocations += o.allocations;
        frees += o.frees;
        locks += o.locks;
        return *this;
    }
};

// One counted event: what it was and where, as demangled frames from the caller outwards.
struct ProbeEvent
{
    std::string kind; // "new 48 bytes", "free", "pthread_mutex_lock" ...
    std::vector<std::string> frames;

    // The first frame that is the code which asked, not an allocator or a standard wrapper.
    std::string site() const;
};

// Marks the current thread as the audio thread while alive; scopes nest.
class ProbeScope
{
public:
    ProbeScope() noexcept;
    ~ProbeScope();
    ProbeScope(const ProbeScope&) = delete;
    ProbeScope& operator=(const ProbeScope&) = delete;
};

// False when a sanitizer owns the allocator and the probe's hooks are compiled out.
bool probeAvailable() noexcept;

// Counts since the last reset (all threads' marked scopes).
ProbeCounts probeCounts() noexcept;
void resetProbe() noexcept;

// The first events since the last reset with their call stacks (at most 16 are kept),
// symbolised now (call outside any scope: symbolising allocates).
std::vector<ProbeEvent> probeEvents();

// Counts while fn runs inside a ProbeScope on this thread.
template <typename Fn>
ProbeCounts probeDuring(Fn&& fn)
{
    const ProbeCounts before = probeCounts();
    {
        const ProbeScope scope;
#if TALVEK_RTSAN
        realtimeCall(fn);
#else
        fn();
#endif
    }
    ProbeCounts after = probeCounts();
    after.allocations -= before.allocations;
    after.frees -= before.frees;
    after.locks -= before.locks;
    return after;
}
} // namespace talvek::test
