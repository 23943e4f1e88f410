#pragma once
// SIGTERM (a logout, a service manager) and SIGINT (Ctrl+C) end the standalone app as its close
// button does, so the last save and the recording's end run. The signal handler only writes a
// byte to a pipe; the message loop watches the pipe and asks the app to quit.

namespace talvek
{
class QuitSignals
{
public:
    // Installs the handlers; message thread, after the message loop exists.
    QuitSignals();
    // From here on both signals are ignored: the app is ending already.
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
};
} // namespace talvek
