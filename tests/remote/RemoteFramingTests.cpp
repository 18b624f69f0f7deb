/*
 * Tests the remote protocol's framing. frameTree's output for the power tree is compared byte for
 * byte with a hand-written frame, and RemoteFrameDecoder is driven through the decode helper,
 * which splits a stream into pieces of a chosen size. The tests check that frames come out whole
 * however the stream is cut, that a bad magic word or an oversized length fails once the header
 * has arrived, and that a partial frame is never handed out.
 */
#include "HostileBytes.h"
#include "remote/RemoteFrameDecoder.h"
#include "remote/RemoteTrees.h"

#include <gtest/gtest.h>

using partivox::test::frameHeader;

namespace
{
/** Feeds `stream` in pieces of `chunk` bytes; returns the frames and the final status. */
std::pair<std::vector<juce::MemoryBlock>, RemoteFrameDecoder::Status> decode (const juce::MemoryBlock& stream, size_t chunk)
{
    // feed reports how many bytes it took and sets status. A piece can hold several frames, so the
    // inner loop feeds the rest of the piece after each frame is taken. Any status other than
    // frameReady or needMore stops decoding, and the frames decoded so far are returned with it.
    RemoteFrameDecoder decoder;
    std::vector<juce::MemoryBlock> frames;
    auto status = RemoteFrameDecoder::Status::needMore;
    auto* data = static_cast<const char*> (stream.getData());
    size_t pos = 0;

    while (pos < stream.getSize())
    {
        const auto piece = juce::jmin (chunk, stream.getSize() - pos);
        size_t used = 0;
        while (used < piece)
        {
            used += decoder.feed (data + pos + used, piece - used, status);
            if (status == RemoteFrameDecoder::Status::frameReady)
                frames.push_back (decoder.takeFrame());
            else if (status != RemoteFrameDecoder::Status::needMore)
                return { frames, status };
        }
        pos += piece;
    }
    // Once all bytes are fed, the decoder's own status is returned, so a stream ending part-way
    // through a frame reads as needMore rather than as an error.
    return { frames, decoder.getStatus() };
}
} // namespace

TEST (RemoteFraming, PowerTreeBytesAreExactlyTheFrameworkForm)
{
    const auto frame = RemoteFraming::frameTree (RemoteTrees::buildPowerTree (true));

    const juce::uint8 expected[] = {
        0x2c, 0x9e, 0xb4, 0xf2,                                         // magic, little-endian
        52,   0,    0,    0,                                            // body length
        'P',  'o',  'w',  'e',  'r', 'T', 'r', 'e', 'e', 0,             // type
        1,    2,                                                        // two properties
        'A',  'c',  't',  'i',  'o', 'n', 'I', 'D', 0,                  //
        1,    19,   5,    'P',  'o', 'w', 'e', 'r', 'S', 'y', 'n', 'c', // string of 18 bytes
        'F',  'r',  'o',  'm',  'H', 'o', 's', 't', 0,                  //
        's',  't',  'a',  't',  'e', 0,   1,   1,   2,                  // bool true
        0,                                                              // no children
    };
    // The size is checked first, so memcmp never reads past the end of a shorter frame.
    ASSERT_EQ (frame.getSize(), sizeof (expected));
    EXPECT_EQ (std::memcmp (frame.getData(), expected, sizeof (expected)), 0);
}

TEST (RemoteFrameDecoder, FramesComeOutWholeHoweverTheBytesArrive)
{
    juce::MemoryOutputStream stream;
    const juce::ValueTree trees[] = { RemoteTrees::buildPing(), RemoteTrees::buildPresetRequest (5),
                                      RemoteTrees::buildVisiblePageTree (1) };
    for (const auto& t : trees)
        stream << RemoteFraming::frameTree (t);
    stream << frameHeader (RemoteFraming::magic, 0); // an empty frame is a frame too

    // 1 feeds a byte at a time. 3 and 9 cut headers and bodies at shifting offsets. 8 matches the
    // two 32-bit header words. 1000 delivers the whole stream in one piece.
    for (const size_t chunk : { (size_t) 1, (size_t) 3, (size_t) 8, (size_t) 9, (size_t) 1000 })
    {
        SCOPED_TRACE (chunk);
        const auto [frames, status] = decode (stream.getMemoryBlock(), chunk);
        // A stream that ends exactly on a frame boundary leaves the decoder waiting, not failed.
        EXPECT_EQ (status, RemoteFrameDecoder::Status::needMore);
        ASSERT_EQ (frames.size(), 4u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (frames[i], RemoteFraming::writeTree (trees[i]));
        EXPECT_EQ (frames[3].getSize(), 0u);
    }
}

TEST (RemoteFrameDecoder, RefusesWrongMagicAndOversizedLengthsBeforeTheBody)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        RemoteFrameDecoder::Status status;
    };
    // Only headers are sent here, so tooLong can come from the length field alone. A length of
    // exactly maxBodySize is accepted, and the decoder then waits for the body.
    const Case cases[] = {
        { "wrong magic, told after four bytes", juce::MemoryBlock ("GET ", 4), RemoteFrameDecoder::Status::badMagic },
        { "2 GiB announced", frameHeader (RemoteFraming::magic, 0x80000000u), RemoteFrameDecoder::Status::tooLong },
        { "4 GiB - 1 announced", frameHeader (RemoteFraming::magic, 0xffffffffu), RemoteFrameDecoder::Status::tooLong },
        { "one byte over the cap", frameHeader (RemoteFraming::magic, (juce::uint32) RemoteFraming::maxBodySize + 1),
          RemoteFrameDecoder::Status::tooLong },
        { "exactly the cap", frameHeader (RemoteFraming::magic, (juce::uint32) RemoteFraming::maxBodySize),
          RemoteFrameDecoder::Status::needMore },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (decode (c.bytes, 1).second, c.status);
    }
}

TEST (RemoteFrameDecoder, NeverHandsOutATruncatedFrame)
{
    const auto frame = RemoteFraming::frameTree (RemoteTrees::buildPing());

    // Every cut from one byte up to one short of the whole frame is tried, so cuts fall inside
    // both the header and the body.
    for (size_t cut = 1; cut < frame.getSize(); ++cut)
    {
        const auto [frames, status] = decode (juce::MemoryBlock (frame.getData(), cut), 1);
        EXPECT_TRUE (frames.empty()) << cut;
        EXPECT_EQ (status, RemoteFrameDecoder::Status::needMore);
    }
}
