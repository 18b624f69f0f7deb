#pragma once

#include "remote/RemoteFrameDecoder.h"

#include <chrono>

/** Reads frames from a connected socket with a decoder of our own: whole frames only, a
    wrong magic number or an oversized length ends the connection, and so does a frame
    that stops arriving half way for longer than the stall time-out. Between frames a
    connection may stay quiet for as long as it likes.

    Used by one thread at a time: a connection's reader thread, or a client's own thread. */
class RemoteFrameReader
{
public:
    static constexpr int defaultStallTimeoutMs = 5000;

    enum class Status
    {
        frame,    // a whole frame is in `frame`
        idle,     // no whole frame within the wait; call again
        closed,   // the peer closed or the socket failed
        badMagic, // not our framing: drop the connection
        tooLong,  // announced more than the cap: drop the connection
        stalled   // a frame stopped arriving half way: drop the connection
    };

    explicit RemoteFrameReader (int stallTimeoutMs = defaultStallTimeoutMs);

    /** Waits up to `waitMs` for bytes on the socket handle and takes those that belong to the
        current frame. Returns `frame` as soon as one is whole. */
    Status read (int socketHandle, int waitMs, juce::MemoryBlock& frame);

private:
    using Clock = std::chrono::steady_clock;

    RemoteFrameDecoder decoder;
    const std::chrono::milliseconds stallTimeout;
    Clock::time_point lastProgress;
};
