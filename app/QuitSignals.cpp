#include "app/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace talvek
{
namespace
{
int pipeFds[2] = { -1, -1 };

void onSignal(int)
{
    // write() is safe in a handler; a full pipe already holds a quit.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}
} // namespace

QuitSignals::QuitSignals()
{
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    juce::LinuxEventLoop::registerFdCallback(pipeFds[0], [](int fd) {
        char bytes[16];
        while (::read(fd, bytes, sizeof(bytes)) > 0) {}
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
    // Replaces JUCE's own SIGINT handler, which only sets a flag nothing reads.
    handle(SIGTERM, onSignal);
    handle(SIGINT, onSignal);
}

QuitSignals::~QuitSignals()
{
    if (pipeFds[0] < 0)
        return;
    // The app is ending: a second signal must not cut its last save short.
    handle(SIGTERM, SIG_IGN);
    handle(SIGINT, SIG_IGN);
    juce::LinuxEventLoop::unregisterFdCallback(pipeFds[0]);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}
} // namespace talvek
