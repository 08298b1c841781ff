/*
 * Turns the handled signals into a callback on the message thread through a non-blocking pipe. The
 * handler writes one byte, and the event loop's watch on the read end calls drain, which empties
 * the pipe and calls the callback.
 */
#include "app/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace bopwell
{

namespace
{
    // The handler can reach nothing but this.
    std::atomic<int> signalWriteEnd { -1 };

    void noteQuitSignal (int)
    {
        // write may change errno, which the interrupted code could be in the middle of reading.
        const auto savedErrno = errno;
        const char byte = 1;
        // A full pipe already holds a request the loop has yet to read.
        [[maybe_unused]] const auto ignored = ::write (signalWriteEnd.load(), &byte, 1);
        errno = savedErrno;
    }
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuitSignal) : callback (std::move (onQuitSignal))
{
    int ends[2];
    // When the pipe cannot be made, no handler is installed, and the destructor finds readEnd
    // still -1 and undoes nothing.
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    signalWriteEnd.store (ends[1]);
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drain(); });

    struct sigaction action
    {
    };
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size (handled); ++i)
        ::sigaction (handled[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;
    for (std::size_t i = 0; i < std::size (handled); ++i)
        ::sigaction (handled[i], &previous[i], nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (signalWriteEnd.exchange (-1));
    ::close (readEnd);
}

void QuitSignals::drain()
{
    char bytes[64];
    // Several signals before the loop runs leave several bytes; reading them all gives one
    // callback for the lot.
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
    {
    }
    callback();
}

} // namespace bopwell
