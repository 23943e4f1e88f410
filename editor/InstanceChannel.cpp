#include "editor/InstanceChannel.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace talvek::instance
{
namespace
{
constexpr int answerWaitMs = 5000;  // the running app answers from its own thread, at once
constexpr int messageWaitMs = 2000; // a client that stalls is dropped, the next one is read
constexpr char accepted = '1', refused = '0';

struct Fd
{
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

std::optional<sockaddr_un> addressOf(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A connected socket to path, or -1 with errno set (ECONNREFUSED: a stale socket).
int connectTo(const std::string& path)
{
    const auto address = addressOf(path);
    if (!address)
    {
        errno = ENAMETOOLONG;
        return -1;
    }
    Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.fd < 0)
        return -1;
    int r;
    do
        r = ::connect(s.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
    while (r != 0 && errno == EINTR);
    return r == 0 ? s.release() : -1;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const auto n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Waits up to ms for fd to be readable; false on timeout or error.
bool readable(int fd, int ms)
{
    pollfd p { fd, POLLIN, 0 };
    int r;
    do
        r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

// Reads to the end, at most limit + 1 bytes (so an oversized message shows), each read waiting
// at most ms; nothing when the client stalls or fails.
std::optional<std::string> readMessage(int fd, size_t limit, int ms)
{
    std::string message;
    char buffer[4096];
    while (message.size() <= limit)
    {
        if (!readable(fd, ms))
            return std::nullopt;
        const auto n = ::recv(fd, buffer, std::min(sizeof(buffer), limit + 1 - message.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return message;
        message.append(buffer, size_t(n));
    }
    return message; // over the limit: the caller drops it
}

bool sameUser(int fd)
{
    ucred peer {};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer)
        && peer.uid == ::geteuid();
}
} // namespace

std::optional<std::string> socketPath(const char* runtimeDir)
{
    if (runtimeDir == nullptr || runtimeDir[0] != '/')
        return std::nullopt;
    const std::string folder = std::string(runtimeDir) + "/talvek";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // lstat: a link to a folder is not our folder, whoever made it.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & 07777) != 0700)
        return std::nullopt;
    auto path = folder + "/instance";
    if (!addressOf(path + "." + std::string(10, '0'))) // room for the listener's temporary name
        return std::nullopt;
    return path;
}

std::optional<std::vector<std::string>> decodePaths(std::string_view message)
{
    if (message.size() > maxMessageBytes || (!message.empty() && message.back() != '\0'))
        return std::nullopt;
    std::vector<std::string> paths;
    while (!message.empty())
    {
        const auto end = message.find('\0');
        const auto path = message.substr(0, end);
        if (path.empty() || path[0] != '/' || paths.size() == maxPaths)
            return std::nullopt;
        paths.emplace_back(path);
        message.remove_prefix(end + 1);
    }
    return paths;
}

HandOver handOver(const std::string& socket, const std::vector<std::string>& paths)
{
    std::string message;
    for (const auto& p : paths)
        message.append(p).push_back('\0');
    return sendMessage(socket, message);
}

HandOver sendMessage(const std::string& socket, std::string_view message)
{
    Fd s(connectTo(socket));
    if (s.fd < 0)
        return HandOver::noInstance;
    if (!writeAll(s.fd, message))
        return HandOver::dropped; // it stopped reading: too long
    ::shutdown(s.fd, SHUT_WR);
    char answer = 0;
    if (!readable(s.fd, answerWaitMs) || ::recv(s.fd, &answer, 1, 0) != 1)
        return HandOver::dropped;
    return answer == accepted ? HandOver::delivered : HandOver::dropped;
}

struct Listener::Thread
{
    std::thread thread;
};

std::unique_ptr<Listener> Listener::start(const std::string& path, Received received)
{
    // Made under a name of its own and listening before it is linked into place, so another
    // launch never finds a socket that is not listening yet and takes it for a stale one; the
    // link fails when the name is taken, so two launches at once never both own it.
    const auto temporary = path + "." + std::to_string(::getpid());
    const auto address = addressOf(temporary);
    if (!address || !addressOf(path))
        return nullptr;
    ::unlink(temporary.c_str());
    Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.fd < 0 || ::bind(s.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
        return nullptr;
    const bool listening = ::chmod(temporary.c_str(), 0600) == 0 && ::listen(s.fd, 8) == 0;
    bool placed = false;
    for (int attempt = 0; listening && !placed && attempt < 2; ++attempt)
    {
        if (::link(temporary.c_str(), path.c_str()) == 0)
        {
            placed = true;
            break;
        }
        struct stat st {};
        if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
            break; // not ours to remove
        if (const int other = connectTo(path); other >= 0)
        {
            ::close(other);
            break; // another instance listens there
        }
        if (errno != ECONNREFUSED)
            break;
        ::unlink(path.c_str()); // stale: its app is gone
    }
    ::unlink(temporary.c_str());
    if (!placed)
        return nullptr;
    return std::unique_ptr<Listener>(new Listener(path, s.release(), std::move(received)));
}

Listener::Listener(std::string path, int socketFd, Received received)
    : socketFile(std::move(path)), fd(socketFd), onReceived(std::move(received)), thread(std::make_unique<Thread>())
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) == 0)
    {
        wakeRead = pipeFds[0];
        wakeWrite = pipeFds[1];
    }
    thread->thread = std::thread([this] { run(); });
}

Listener::~Listener()
{
    if (wakeWrite >= 0)
    {
        const char stop = 0;
        [[maybe_unused]] const auto n = ::write(wakeWrite, &stop, 1);
    }
    else
        ::shutdown(fd, SHUT_RDWR);
    if (thread->thread.joinable())
        thread->thread.join();
    ::unlink(socketFile.c_str());
    ::close(fd);
    if (wakeRead >= 0)
        ::close(wakeRead);
    if (wakeWrite >= 0)
        ::close(wakeWrite);
}

void Listener::run()
{
    for (;;)
    {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
        const int r = ::poll(fds, wakeRead >= 0 ? 2 : 1, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (wakeRead >= 0 && fds[1].revents != 0) || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
            return;
        Fd client(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.fd < 0)
            continue;
        // Another user's client is closed unread and unanswered.
        if (!sameUser(client.fd))
            continue;
        const auto message = readMessage(client.fd, maxMessageBytes, messageWaitMs);
        auto paths = message ? decodePaths(*message) : std::nullopt;
        const char answer = paths ? accepted : refused;
        writeAll(client.fd, std::string_view(&answer, 1));
        if (paths)
            onReceived(std::move(*paths));
    }
}
} // namespace talvek::instance
