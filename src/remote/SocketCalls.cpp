/*
 * Wraps poll, recv, send, setsockopt and shutdown for one handle. pollOne is the shared wait: it
 * retries on EINTR and folds every result into 1, 0 or -1. receiveSome never waits and maps errors
 * to nothingYet or closed. sendAll loops on non-blocking sends, using pollOne to wait for room
 * until one deadline for the whole buffer.
 */
#include "remote/SocketCalls.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace
{
#ifdef MSG_NOSIGNAL
// Where MSG_NOSIGNAL exists each send carries it; otherwise this is 0 and preventSigpipe sets
// SO_NOSIGPIPE on the socket instead.
constexpr int noSignal = MSG_NOSIGNAL;
#else
constexpr int noSignal = 0;
#endif

int pollOne (int handle, short events, int timeoutMs) noexcept
{
    // A negative handle fails without calling poll.
    if (handle < 0)
        return -1;

    pollfd pfd{ handle, events, 0 };

    for (;;)
    {
        // Any negative time-out is passed to poll as -1, which waits without limit.
        const auto result = ::poll (&pfd, 1, timeoutMs < 0 ? -1 : timeoutMs);

        if (result < 0 && errno == EINTR)
            continue;
        // POLLNVAL means the handle is not open. POLLHUP and POLLERR still count as ready, so the
        // reader sees the close on its next recv.
        if (result < 0 || (pfd.revents & POLLNVAL) != 0)
            return -1;
        return result > 0 ? 1 : 0;
    }
}
} // namespace

int SocketCalls::waitForReading (int handle, int timeoutMs) noexcept
{
    return pollOne (handle, POLLIN, timeoutMs);
}

long SocketCalls::receiveSome (int handle, void* destination, size_t maxBytes) noexcept
{
    // Zero bytes asked gives nothingYet, because a recv returning 0 would be read as closed.
    if (maxBytes == 0)
        return nothingYet;

    for (;;)
    {
        const auto n = ::recv (handle, destination, maxBytes, MSG_DONTWAIT);

        if (n > 0)
            return (long) n;
        if (n == 0)
            return closed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return nothingYet;
        return closed;
    }
}

bool SocketCalls::sendAll (int handle, const void* data, size_t size, int timeoutMs) noexcept
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers all the waits. With 1000 ms, two waits of 600 ms and then 400 ms use it
    // up.
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    auto* bytes = static_cast<const char*> (data);
    size_t sent = 0;

    while (sent < size)
    {
        const auto n = ::send (handle, bytes + sent, size - sent, MSG_DONTWAIT | noSignal);

        if (n > 0)
        {
            sent += (size_t) n;
            continue;
        }

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
            // The remaining time is recomputed on each wait; poll failing or reporting POLLNVAL
            // also ends the send.
            if (left <= 0 || pollOne (handle, POLLOUT, (int) left) < 0)
                return false;
            continue;
        }

        // A send returning 0, or any other error, counts as failure.
        return false;
    }

    return true;
}

void SocketCalls::preventSigpipe ([[maybe_unused]] int handle) noexcept
{
#if defined(SO_NOSIGPIPE) && ! defined(MSG_NOSIGNAL)
    const int on = 1;
    ::setsockopt (handle, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof (on));
#endif
}

void SocketCalls::shutdownBoth (int handle) noexcept
{
    if (handle >= 0)
        ::shutdown (handle, SHUT_RDWR);
}
