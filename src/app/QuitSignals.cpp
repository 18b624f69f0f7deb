/*
 * Installs SIGTERM and SIGINT handlers that only write one byte into a non-blocking pipe; the
 * message loop watches the read end, drains it and calls the quit callback, and the destructor
 * restores the default actions before closing the pipe.
 */
#include "app/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The handler reads this, so it is set only once the pipe is ready and set back to -1 before the
// pipe closes; at -1 the handler writes nothing.
volatile int signalPipeWriteEnd = -1;

extern "C" void onQuitSignal (int)
{
    // The write may change errno, and the code the signal interrupted may be about to read it.
    const auto savedErrno = errno;
    const char byte = 1;
    if (signalPipeWriteEnd >= 0)
        (void) ::write (signalPipeWriteEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> callback) : onQuit (std::move (callback))
{
    if (::pipe (pipeFds) != 0)
    {
        // Without the pipe a signal ends the program at once, rather than setting the
        // framework's flag that its message loop no longer wakes to look at.
        signal (SIGINT, SIG_DFL);
        return;
    }
    // Non-blocking, so a full pipe cannot hang the handler and a drained one cannot hang the loop;
    // close-on-exec keeps both ends out of child processes.
    for (auto fd : pipeFds)
    {
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        ::fcntl (fd, F_SETFD, FD_CLOEXEC);
    }
    signalPipeWriteEnd = pipeFds[1];

    juce::LinuxEventLoop::registerFdCallback (pipeFds[0], [this] (int fd) {
        char buffer[16];
        // Every waiting byte is read before the call, so several signals in a row give one quit
        // call.
        while (::read (fd, buffer, sizeof (buffer)) > 0)
        {
        }
        if (onQuit != nullptr)
            onQuit();
    });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    // SA_RESTART lets system calls the signal interrupts resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, nullptr);
    sigaction (SIGINT, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // A failed pipe installed no handler, so there is nothing to undo.
    if (pipeFds[0] < 0)
        return;
    signal (SIGTERM, SIG_DFL);
    signal (SIGINT, SIG_DFL);
    // The default actions come back and the write end is forgotten before the pipe closes, so a
    // late signal never writes into a closed descriptor.
    signalPipeWriteEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeFds[0]);
    ::close (pipeFds[0]);
    ::close (pipeFds[1]);
}
