/*
 * Finds a process's children by scanning /proc on Linux; elsewhere the list is empty. For each
 * numeric entry runningChildren reads the parent's id and then, only for a match, the command
 * line, and runningChildNaming searches that result. Nothing is kept between calls, so each one
 * sees the processes of that moment.
 */
#include "host/ChildProcesses.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#if defined(__linux__)
 #include <unistd.h>
#endif

namespace
{
std::string readWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The parent's id from /proc/PID/stat, -1 when unreadable. The program name (the second field)
// is in parentheses and may itself hold spaces and parentheses, so the fields after it are
// found from its last ")".
int parentOf(const std::filesystem::path& procEntry)
{
    const std::string stat = readWhole(procEntry / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    // What follows the name is a state letter, then the parent's id: "42 (a) b) S 7" leaves " S 7"
    // and gives 7. A failed read gives -1.
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    int ppid = -1;
    rest >> state >> ppid;
    return rest ? ppid : -1;
}

std::vector<std::string> argumentsOf(const std::filesystem::path& procEntry)
{
    const std::string text = readWhole(procEntry / "cmdline");
    std::vector<std::string> args;
    // A zero byte ends each argument, so "a\0\0b\0" gives "a", "" and "b": empty arguments are
    // kept, and the last terminator adds none.
    for (size_t start = 0; start < text.size();)
    {
        const auto end = text.find('\0', start);
        args.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return args;
}
} // namespace

std::vector<RunningChild> runningChildren(int parent)
{
    std::vector<RunningChild> out;
#if defined(__linux__)
    if (parent == 0)
        parent = int(getpid());
    // With an error code an unreadable /proc gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec))
    {
        const auto name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process that ended since the listing has no readable stat, so its -1 drops it here.
        if (parentOf(entry.path()) != parent)
            continue;
        auto args = argumentsOf(entry.path());
        if (!args.empty())
            out.push_back({ std::stoi(name), std::move(args) });
    }
#else
    (void) parent;
#endif
    return out;
}

RunningChild runningChildNaming(std::string_view word, int parent)
{
    for (auto& child : runningChildren(parent))
        for (const auto& arg : child.arguments)
            if (arg.find(word) != std::string::npos)
                return child;
    return {};
}
