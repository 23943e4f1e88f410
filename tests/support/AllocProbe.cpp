// The allocation and lock probe's hooks: global operator new/delete, glibc's malloc family and
// pthread's blocking waits, replaced for the whole test executable. Each hook counts only on a
// thread inside a ProbeScope, and records the call stack of the first events into fixed storage
// (a hook must not allocate itself).
#include "support/AllocProbe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) \
    || __has_feature(realtime_sanitizer)
// Sanitizers put their own allocator and interceptors in these places, so the hooks are left out.
// probeAvailable then returns false and the counts stay at zero. The test is nested because a
// compiler without __has_feature could not parse the call on the same line.
#define TALVEK_PROBE_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVEK_PROBE_OFF 1
#endif

#if !TALVEK_PROBE_OFF
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>
#endif

namespace talvek::test
{
namespace
{
// Limits only the stored call stacks; the counters go on beyond it.
constexpr int maxKept = 16;
constexpr int maxFrames = 24;

// Plain arrays, so filling an entry needs no memory. A longer kind text is cut by snprintf.
struct Kept
{
    char kind[48];
    void* frames[maxFrames];
    int count;
};

// Shared by all threads: scopes open on several threads add to the same totals.
std::atomic<long> allocations { 0 }, frees { 0 }, locks { 0 };
std::atomic<int> keptCount { 0 };
Kept kept[maxKept];

// A depth rather than a flag, so scopes can nest and counting ends with the outermost one.
thread_local int scopeDepth = 0;
thread_local int inHook = 0; // the hook's own work (backtrace's first call) is not counted
} // namespace

#if !TALVEK_PROBE_OFF
namespace
{
enum Kind
{
    kindAlloc,
    kindFree,
    kindLock
};

void record(Kind kind, const char* what, std::size_t bytes)
{
    // Also ends recursion: if backtrace or snprintf allocates, the hook comes back here with
    // inHook at 1 and returns at once.
    if (scopeDepth == 0 || inHook != 0)
        return;
    ++inHook;
    (kind == kindAlloc ? allocations : kind == kindFree ? frees : locks).fetch_add(1);
    // fetch_add gives each event its own slot even when threads record together. The count runs on
    // past the array: after 20 events it is 20, slots 0 to 15 are filled, and probeEvents clamps
    // to 16.
    const int slot = keptCount.fetch_add(1);
    if (slot < maxKept)
    {
        Kept& k = kept[slot];
        if (kind == kindAlloc)
            std::snprintf(k.kind, sizeof k.kind, "%s %zu bytes", what, bytes);
        else
            std::snprintf(k.kind, sizeof k.kind, "%s", what);
        k.count = backtrace(k.frames, maxFrames);
    }
    --inHook;
}

// backtrace loads the unwinder on its first call, which allocates: do that before any scope.
const bool unwinderLoaded = [] {
    void* frames[2];
    ++inHook;
    backtrace(frames, 2);
    --inHook;
    return true;
}();

// The next definition of a symbol (libc's), looked up on first use without a static guard, which
// could itself wait on a lock.
template <typename Fn>
Fn next(std::atomic<void*>& slot, const char* name)
{
    void* p = slot.load(std::memory_order_acquire);
    if (p == nullptr)
    {
        // RTLD_NEXT starts the search after the object this code is in. A lookup by plain name
        // could find the hook itself, which would then call itself without end. Two threads may
        // both get here, and both store the same address.
        p = dlsym(RTLD_NEXT, name);
        slot.store(p, std::memory_order_release);
    }
    return reinterpret_cast<Fn>(p);
}
} // namespace
#endif

// The depth belongs to the calling thread, so a scope has to end on the thread that opened it.
ProbeScope::ProbeScope() noexcept { ++scopeDepth; }
ProbeScope::~ProbeScope() { --scopeDepth; }

bool probeAvailable() noexcept
{
#if TALVEK_PROBE_OFF
    return false;
#else
    return unwinderLoaded;
#endif
}

// Totals since the last resetProbe. The three loads are separate, so events on other threads can
// fall between them.
ProbeCounts probeCounts() noexcept { return { allocations.load(), frees.load(), locks.load() }; }

void resetProbe() noexcept
{
    allocations = 0;
    frees = 0;
    locks = 0;
    // The entries themselves stay in place. With the count at 0 they are not read until new events
    // overwrite them.
    keptCount = 0;
}

#if !TALVEK_PROBE_OFF
namespace
{
// A hidden symbol's name from the binary's debug information (addr2line), else the file name.
std::string lineOf(const char* file, std::ptrdiff_t offset)
{
    char cmd[1200];
    // A return address points behind its call, so one byte less falls inside the call: 0x1240 is
    // looked up as 0x123f. Without this the next statement could be reported.
    std::snprintf(cmd, sizeof cmd, "addr2line -C -f -e '%s' 0x%tx 2>/dev/null", file, offset - 1);
    std::string name;
    if (FILE* p = popen(cmd, "r"))
    {
        char line[1024];
        // With -f the function's name comes first and its file and line after it, so only the
        // first line is read.
        if (std::fgets(line, sizeof line, p) != nullptr)
            name = line;
        pclose(p);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name.empty() || name == "??" ? std::string("(") + file + ")" : name;
}
} // namespace
#endif

// Turns the raw addresses into names here and not in the hook, because demangling, strings and
// addr2line all allocate. Call it outside a ProbeScope, or its own allocations are recorded too.
std::vector<ProbeEvent> probeEvents()
{
    std::vector<ProbeEvent> out;
#if !TALVEK_PROBE_OFF
    const int n = std::min(keptCount.load(), maxKept);
    for (int i = 0; i < n; ++i)
    {
        ProbeEvent e;
        e.kind = kept[i].kind;
        for (int f = 0; f < kept[i].count; ++f)
        {
            Dl_info info {};
            std::string name = "?";
            // The object file can be known while the symbol is not, as for a function that is not
            // exported. lineOf then gets the offset from the file's load address.
            if (dladdr(kept[i].frames[f], &info) != 0 && info.dli_sname != nullptr)
            {
                int status = 0;
                char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                // Names that are not mangled, such as malloc, fail to demangle and are kept as
                // they are. The demangled buffer comes from malloc and has to be freed here.
                name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
                std::free(demangled);
            }
            else if (info.dli_fname != nullptr)
                name = lineOf(info.dli_fname, reinterpret_cast<const char*>(kept[i].frames[f])
                                                  - reinterpret_cast<const char*>(info.dli_fbase));
            e.frames.push_back(name);
        }
        out.push_back(std::move(e));
    }
#endif
    return out;
}

// Picks the innermost frame outside the listed prefixes, so the stack "malloc", "operator new",
// "Voice::start" gives "Voice::start". If every frame is skipped, the outermost one kept is
// returned.
std::string ProbeEvent::site() const
{
    // Frames of the probe, the allocator and the standard library's wrappers come first.
    static const char* const skip[] = { "talvek::test::", "operator new", "operator delete", "malloc", "calloc",
                                        "realloc", "free", "memalign", "aligned_alloc", "posix_memalign",
                                        "pthread_", "sem_wait", "sleep", "std::", "__gnu_cxx::", "?" };
    for (const auto& f : frames)
    {
        bool skipped = false;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        for (const char* s : skip)
            skipped = skipped || f.rfind(s, 0) == 0;
        if (!skipped)
            return f;
    }
    return frames.empty() ? std::string("?") : frames.back();
}
} // namespace talvek::test

#if !TALVEK_PROBE_OFF
using talvek::test::kindAlloc;
using talvek::test::kindFree;
using talvek::test::kindLock;
using talvek::test::record;

extern "C"
{
// glibc's own entry points, called directly so that passing a request on does not run a hook
// again. They share one heap, so a block from any hook here can go to any of the releasing ones.
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n)
{
    record(kindAlloc, "malloc", n);
    return __libc_malloc(n);
}
void free(void* p)
{
    // Freeing null releases nothing and is not counted.
    if (p != nullptr)
        record(kindFree, "free", 0);
    __libc_free(p);
}
void* calloc(std::size_t n, std::size_t size)
{
    // The product only feeds the event's text. __libc_calloc gets both factors and does its own
    // overflow check.
    record(kindAlloc, "calloc", n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n)
{
    // Counts as one allocation and no free, whether or not the block moves.
    record(kindAlloc, "realloc", n);
    return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n)
{
    record(kindAlloc, "memalign", n);
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n)
{
    record(kindAlloc, "aligned_alloc", n);
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n)
{
    record(kindAlloc, "posix_memalign", n);
    void* p = __libc_memalign(align, n);
    // Failure is told by the return value, and *out is left as it was.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

// Blocking waits, passed on to libc's (also before main runs).
int pthread_mutex_lock(pthread_mutex_t* m)
{
    // Initialised at compile time, so it is ready for a lock taken before this file's initialisers
    // have run.
    static std::atomic<void*> slot { nullptr };
    const auto real = talvek::test::next<int (*)(pthread_mutex_t*)>(slot, "pthread_mutex_lock");
    // Recorded before the call and whether or not the mutex is free, so the count is of lock calls
    // and not of actual waits.
    record(kindLock, "pthread_mutex_lock", 0);
    return real(m);
}
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    static std::atomic<void*> slot { nullptr };
    const auto real = talvek::test::next<int (*)(pthread_cond_t*, pthread_mutex_t*)>(slot, "pthread_cond_wait");
    record(kindLock, "pthread_cond_wait", 0);
    return real(c, m);
}
int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    static std::atomic<void*> slot { nullptr };
    const auto real = talvek::test::next<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>(slot, "pthread_cond_timedwait");
    record(kindLock, "pthread_cond_timedwait", 0);
    return real(c, m, t);
}
int sem_wait(sem_t* s)
{
    static std::atomic<void*> slot { nullptr };
    const auto real = talvek::test::next<int (*)(sem_t*)>(slot, "sem_wait");
    record(kindLock, "sem_wait", 0);
    return real(s);
}
int nanosleep(const struct timespec* req, struct timespec* rem)
{
    static std::atomic<void*> slot { nullptr };
    const auto real = talvek::test::next<int (*)(const struct timespec*, struct timespec*)>(slot, "nanosleep");
    // Sleeping holds up the thread as a lock does, so it is counted as one.
    record(kindLock, "nanosleep", 0);
    return real(req, rem);
}
int usleep(useconds_t us)
{
    static std::atomic<void*> slot { nullptr };
    const auto real = talvek::test::next<int (*)(useconds_t)>(slot, "usleep");
    record(kindLock, "usleep", 0);
    return real(us);
}
} // extern "C"

namespace
{
void* newOrThrow(std::size_t n, const char* what)
{
    record(kindAlloc, what, n);
    // Goes to __libc_malloc and not malloc, so one new gives one event. A request for 0 bytes asks
    // for 1, because operator new must not return null on success.
    if (void* p = __libc_malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* alignedOrThrow(std::size_t n, std::align_val_t a, const char* what)
{
    record(kindAlloc, what, n);
    if (void* p = __libc_memalign(std::size_t(a), n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Serves every form of delete. Blocks from __libc_memalign are freed the same way as others, so
// size and alignment can be ignored.
void release(void* p)
{
    if (p != nullptr)
        record(kindFree, "operator delete", 0);
    __libc_free(p);
}
} // namespace

void* operator new(std::size_t n) { return newOrThrow(n, "operator new"); }
void* operator new[](std::size_t n) { return newOrThrow(n, "operator new[]"); }
// The nothrow forms hand back null on failure instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    record(kindAlloc, "operator new", n);
    return __libc_malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    record(kindAlloc, "operator new[]", n);
    return __libc_malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return alignedOrThrow(n, a, "operator new"); }
void* operator new[](std::size_t n, std::align_val_t a) { return alignedOrThrow(n, a, "operator new[]"); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
#endif
