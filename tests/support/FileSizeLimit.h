#pragma once
// A full disk for one scope: the process may write at most limit bytes to any one file, and a
// longer write fails (SIGXFSZ ignored, as talvek-host ignores it) instead of ending the process.

#include <csignal>

#include <sys/resource.h>

namespace talvek::test
{
struct FileSizeLimit
{
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    rlimit saved {};
    void (*previous)(int) = nullptr;
};
} // namespace talvek::test
