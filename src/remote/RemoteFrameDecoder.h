#pragma once

#include "remote/RemoteFraming.h"

/** Cuts a byte stream into frames. It tells how many bytes the current frame still wants,
    so a reader never takes bytes of the next frame; it refuses a wrong magic number as soon
    as four bytes are in and a length above the cap before anything is allocated, and it
    hands out a frame only when the whole body is in.

    Used by one thread at a time (a connection's reader thread). */
class RemoteFrameDecoder
{
public:
    enum class Status
    {
        needMore,
        frameReady,
        badMagic,
        tooLong
    };

    explicit RemoteFrameDecoder (size_t maxBodySize = RemoteFraming::maxBodySize);

    /** Where the next bytes go, and how many the current frame still wants (0 once failed
        or while a finished frame has not been taken). */
    void* getWritePointer() noexcept;
    size_t getBytesWanted() const noexcept;

    /** Tells that `numBytes` (at most getBytesWanted()) were written at the write pointer. */
    Status commit (size_t numBytes);

    /** Copies as much of `data` as the current frame wants; returns how many bytes it took. */
    size_t feed (const void* data, size_t size, Status& status);

    /** The finished frame's body; the decoder then waits for the next header. */
    juce::MemoryBlock takeFrame();

    /** Some bytes of an unfinished frame are in. */
    bool isMidFrame() const noexcept;

    Status getStatus() const noexcept { return status; }

private:
    const size_t maxBodySize;
    juce::uint8 header[RemoteFraming::headerSize]{};
    size_t headerFill = 0;
    juce::MemoryBlock body;
    size_t bodySize = 0;
    size_t bodyFill = 0;
    Status status = Status::needMore;
};
