/*
 * Builds one frame at a time from chunks of any size. Bytes fill the header first, then a body
 * sized from the header's length. Callers either write at getWritePointer and then commit, or call
 * feed, which does both. badMagic and tooLong stick, with nothing more wanted. After frameReady,
 * nothing more is taken until takeFrame resets the decoder.
 */
#include "remote/RemoteFrameDecoder.h"

RemoteFrameDecoder::RemoteFrameDecoder (size_t maxBody)
    : maxBodySize (maxBody)
{}

void* RemoteFrameDecoder::getWritePointer() noexcept
{
    if (headerFill < RemoteFraming::headerSize)
        return header + headerFill;
    return static_cast<juce::uint8*> (body.getData()) + bodyFill;
}

size_t RemoteFrameDecoder::getBytesWanted() const noexcept
{
    if (status != Status::needMore)
        return 0;
    if (headerFill < RemoteFraming::headerSize)
        return RemoteFraming::headerSize - headerFill;
    return bodySize - bodyFill;
}

RemoteFrameDecoder::Status RemoteFrameDecoder::commit (size_t numBytes)
{
    jassert (numBytes <= getBytesWanted());
    numBytes = juce::jmin (numBytes, getBytesWanted());

    if (status != Status::needMore || numBytes == 0)
        return status;

    if (headerFill < RemoteFraming::headerSize)
    {
        headerFill += numBytes;

        // The magic is checked on every header commit once four bytes are in. A header arriving as
        // 3 bytes and then 5 is refused at the second commit, before the length is read.
        if (headerFill >= 4 && juce::ByteOrder::littleEndianInt (header) != RemoteFraming::magic)
            return status = Status::badMagic;

        if (headerFill < RemoteFraming::headerSize)
            return status;

        const auto announced = (size_t) juce::ByteOrder::littleEndianInt (header + 4);
        // The cap is checked before setSize, so an oversized announced length never allocates.
        if (announced > maxBodySize)
            return status = Status::tooLong;

        bodySize = announced;
        bodyFill = 0;
        body.setSize (bodySize, false);
        if (bodySize == 0)
            status = Status::frameReady;
        return status;
    }

    bodyFill += numBytes;
    if (bodyFill == bodySize)
        status = Status::frameReady;
    return status;
}

size_t RemoteFrameDecoder::feed (const void* data, size_t size, Status& result)
{
    const auto n = juce::jmin (size, getBytesWanted());
    if (n > 0)
        std::memcpy (getWritePointer(), data, n);
    result = commit (n);
    return n;
}

juce::MemoryBlock RemoteFrameDecoder::takeFrame()
{
    jassert (status == Status::frameReady);

    juce::MemoryBlock result;
    if (status == Status::frameReady)
    {
        result.swapWith (body);
        headerFill = 0;
        bodySize = 0;
        bodyFill = 0;
        status = Status::needMore;
    }
    return result;
}

bool RemoteFrameDecoder::isMidFrame() const noexcept
{
    return status == Status::needMore && headerFill > 0;
}
