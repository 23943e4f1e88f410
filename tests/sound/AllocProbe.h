#pragma once
// Counts heap allocations made by this test executable, so a test can prove that a piece of
// audio-thread code allocates nothing. Include in exactly one source file per executable: it
// replaces the global operator new.

#include <atomic>
#include <cstdlib>
#include <new>

namespace talvek::test
{
inline std::atomic<long> allocationCount { 0 };

// Allocations made while fn runs.
template <typename Fn>
long allocationsDuring(Fn&& fn)
{
    const long before = allocationCount.load();
    fn();
    return allocationCount.load() - before;
}
} // namespace talvek::test

void* operator new(std::size_t n)
{
    talvek::test::allocationCount.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
