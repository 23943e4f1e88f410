#pragma once
// The standalone app's same-user channel: a second launch hands the files it was given to the
// running app over a Unix stream socket and exits, so two instances never autosave over one
// library. JUCE's single-instance support forwards nothing on Linux.
//
// The socket is "talvek/instance" under $XDG_RUNTIME_DIR. Its folder is made 0700 and used only
// when it is a real folder (not a link), ours and mode 0700; without XDG_RUNTIME_DIR there is no
// channel and every launch runs on its own. Only connections from our own user id are read. A
// message is the files' absolute paths, each ended by a NUL, at most maxPaths of them and
// maxMessageBytes in all; anything else is dropped whole. A path is only ever handed to the
// open-file handler, which reads it as project text or not at all.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvek::instance
{
constexpr size_t maxPaths = 64;
constexpr size_t maxMessageBytes = 64 * 1024;

// The socket's path under runtimeDir (the value of XDG_RUNTIME_DIR, may be null), making its
// folder when missing; nothing when the folder cannot be made or fails the checks above, or the
// path does not fit a socket address.
std::optional<std::string> socketPath(const char* runtimeDir);

// The paths of message, or nothing when it breaks the limits (a path empty or relative, the
// last one not ended, too many, too long).
std::optional<std::vector<std::string>> decodePaths(std::string_view message);

enum class HandOver
{
    delivered, // the running app took the paths
    dropped,   // it answered but refused the message
    noInstance // nobody listens (no socket, a stale one, or not ours to reach)
};
// Sends paths to the app listening at socket and waits briefly for its answer. The running app
// checks the limits, so a launch with too many files is told so rather than cut short.
HandOver handOver(const std::string& socket, const std::vector<std::string>& paths);
// The same for a message as it is, bytes and all.
HandOver sendMessage(const std::string& socket, std::string_view message);

// The running app's end: listens at a socket path and hands each good message's paths to
// received, on its own thread (which must only post them on).
class Listener
{
public:
    using Received = std::function<void(std::vector<std::string>)>;
    // Listening at path, replacing a stale socket there (one that refuses connections); nothing
    // when another instance answers there, the path holds something that is not a socket, or
    // the socket cannot be made.
    static std::unique_ptr<Listener> start(const std::string& path, Received received);
    // Stops the thread and removes the socket.
    ~Listener();

    const std::string& path() const noexcept { return socketFile; }

private:
    Listener(std::string path, int socketFd, Received received);
    void run();

    struct Thread;
    std::string socketFile;
    int fd;
    int wakeRead = -1, wakeWrite = -1;
    Received onReceived;
    std::unique_ptr<Thread> thread;
};
} // namespace talvek::instance
