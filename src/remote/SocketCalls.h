#pragma once

#include <cstddef>

/** The few socket calls the remote makes on a connected socket's handle, done so that no
    call blocks without a time limit, a closed peer never raises SIGPIPE, and "nothing to
    read yet" is told apart from "closed". The handle stays owned by its juce::StreamingSocket.

    Called on whichever thread owns the operation (documented at each call site). */
class SocketCalls
{
public:
    /** 1 when the socket can be read (or has closed or failed), 0 after the time-out,
        -1 when the handle is not usable. A negative time-out waits without a limit. */
    static int waitForReading (int handle, int timeoutMs) noexcept;

    static constexpr long nothingYet = -1;
    static constexpr long closed = 0;

    /** Takes up to `maxBytes` without waiting: the count taken, `nothingYet`, or `closed`
        (end of stream or an error). */
    static long receiveSome (int handle, void* destination, size_t maxBytes) noexcept;

    /** Writes every byte, waiting for room at most `timeoutMs` in all. False when the peer
        has gone, the socket failed or the time ran out (part of the bytes may be sent). */
    static bool sendAll (int handle, const void* data, size_t size, int timeoutMs) noexcept;

    /** Where sends cannot be told not to raise SIGPIPE (no MSG_NOSIGNAL), the socket is. */
    static void preventSigpipe (int handle) noexcept;

    /** Ends both directions without closing the handle: wakes a reader waiting on it and
        tells the peer at once. */
    static void shutdownBoth (int handle) noexcept;
};
