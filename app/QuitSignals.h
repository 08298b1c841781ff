#pragma once

#include <functional>
#include <iterator>
#include <signal.h>

namespace bopwell
{

// The signals that ask a desktop program to end: Ctrl+C, a session that logs out or loses its
// terminal (SIGHUP), and a service manager or a plain kill (SIGTERM). Each one asks the app to
// quit the way its own quit does, so the window's place and the last change are saved and open
// dialogs close first. The handler only writes a byte to a pipe; the callback runs on the message
// thread, which the pipe wakes. One at a time; the previous handlers come back when it goes.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitSignal);
    ~QuitSignals();
    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

    static constexpr int handled[] = { SIGINT, SIGTERM, SIGHUP };

private:
    void drain();

    std::function<void()> callback;
    int readEnd = -1;
    struct sigaction previous[std::size (handled)] {};
};

} // namespace bopwell
