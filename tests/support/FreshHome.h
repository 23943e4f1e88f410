#pragma once
// Points HOME, and the desktop's data, config and runtime folders inside it, at a fresh folder,
// for a test or fuzzing process that must never touch the user's own files (the product folder
// under Music, the service state, the trash). Call it before JUCE or GLib first read HOME: both
// keep what they read. Gives the folder, or "" when none could be made.

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace talvek::test
{
inline std::string pointHomeAtFreshFolder(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    const std::string runtime = pattern + "/.runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("XDG_MUSIC_DIR");
    return pattern;
}
} // namespace talvek::test
