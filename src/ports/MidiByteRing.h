#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

/** A lock-free ring of variable-length records for exactly one producer thread and one
    consumer thread: MIDI events on their way into or out of a real-time callback. A record
    is a 32-bit tag and a 64-bit time chosen by the user (a port slot, a frame, a moment on
    a clock), a byte count and the bytes. A record is either written whole or not at all,
    and becomes visible to the consumer only once it is complete. Neither side allocates,
    locks or waits. */
class MidiByteRing
{
public:
    struct Header
    {
        juce::uint32 tag = 0;
        juce::uint16 size = 0;
        juce::int64 time = 0;
    };

    /** The largest byte count of one record. */
    static constexpr size_t maxRecordBytes = 0xffff;

    /** The capacity is rounded up to a power of two. Allocates; call off the real-time thread. */
    explicit MidiByteRing (size_t minimumCapacityBytes)
    {
        size_t capacity = 64;
        while (capacity < minimumCapacityBytes)
            capacity <<= 1;
        buffer = std::make_unique<juce::uint8[]> (capacity);
        mask = capacity - 1;
    }

    size_t getCapacity() const noexcept { return mask + 1; }

    /** Space one record of this many bytes takes, header included. */
    static constexpr size_t recordSpace (size_t numBytes) noexcept { return headerBytes + numBytes; }

    /** Appends a record; false (and nothing written) when it does not fit. Producer thread. */
    bool push (juce::uint32 tag, const juce::uint8* data, size_t numBytes, juce::int64 time = 0) noexcept
    {
        if (numBytes > maxRecordBytes || (numBytes > 0 && data == nullptr))
            return false;

        const auto write = writePos.load (std::memory_order_relaxed);
        const auto read = readPos.load (std::memory_order_acquire);
        if (getCapacity() - (write - read) < recordSpace (numBytes))
            return false;

        juce::uint8 header[headerBytes];
        const auto size = (juce::uint16) numBytes;
        std::memcpy (header, &tag, sizeof (tag));
        std::memcpy (header + sizeof (tag), &size, sizeof (size));
        std::memcpy (header + sizeof (tag) + sizeof (size), &time, sizeof (time));
        copyIn (write, header, headerBytes);
        if (numBytes > 0)
            copyIn (write + headerBytes, data, numBytes);

        writePos.store (write + recordSpace (numBytes), std::memory_order_release);
        return true;
    }

    /** Reads the next record's header without removing it; false when empty. Consumer thread. */
    bool peek (Header& header) const noexcept
    {
        const auto read = readPos.load (std::memory_order_relaxed);
        if (writePos.load (std::memory_order_acquire) == read)
            return false;

        juce::uint8 raw[headerBytes];
        copyOut (read, raw, headerBytes);
        std::memcpy (&header.tag, raw, sizeof (header.tag));
        std::memcpy (&header.size, raw + sizeof (header.tag), sizeof (header.size));
        std::memcpy (&header.time, raw + sizeof (header.tag) + sizeof (header.size), sizeof (header.time));
        return true;
    }

    /** Copies the next record's bytes (as many as peek reported) to dest and removes it.
        Only after a successful peek. Consumer thread. */
    void pop (juce::uint8* dest) noexcept
    {
        Header header;
        if (! peek (header))
            return;
        const auto read = readPos.load (std::memory_order_relaxed);
        if (header.size > 0)
            copyOut (read + headerBytes, dest, header.size);
        readPos.store (read + recordSpace (header.size), std::memory_order_release);
    }

    /** Removes the next record unread. Consumer thread. */
    void discard() noexcept
    {
        Header header;
        if (peek (header))
            readPos.store (readPos.load (std::memory_order_relaxed) + recordSpace (header.size), std::memory_order_release);
    }

    /** True when no record waits. Either thread (a hint for the producer). */
    bool isEmpty() const noexcept { return writePos.load (std::memory_order_acquire) == readPos.load (std::memory_order_acquire); }

private:
    static constexpr size_t headerBytes = sizeof (juce::uint32) + sizeof (juce::uint16) + sizeof (juce::int64);

    void copyIn (size_t position, const void* source, size_t numBytes) noexcept
    {
        const auto start = position & mask;
        const auto first = juce::jmin (numBytes, getCapacity() - start);
        std::memcpy (buffer.get() + start, source, first);
        std::memcpy (buffer.get(), static_cast<const juce::uint8*> (source) + first, numBytes - first);
    }

    void copyOut (size_t position, void* dest, size_t numBytes) const noexcept
    {
        const auto start = position & mask;
        const auto first = juce::jmin (numBytes, getCapacity() - start);
        std::memcpy (dest, buffer.get() + start, first);
        std::memcpy (static_cast<juce::uint8*> (dest) + first, buffer.get(), numBytes - first);
    }

    std::unique_ptr<juce::uint8[]> buffer;
    size_t mask = 0;

    // Positions only grow; their difference is the filled space. Apart so the two
    // threads do not share a cache line.
    alignas (64) std::atomic<size_t> writePos { 0 };
    alignas (64) std::atomic<size_t> readPos { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiByteRing)
};
