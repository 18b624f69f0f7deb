/*
 * Drives a frame decoder from a socket. Each pass waits for readability, receives only the bytes
 * the current frame still wants and commits them, so the next frame's bytes stay in the socket.
 * The stall clock runs only while the decoder is mid-frame, and every chunk received resets it.
 */
#include "remote/RemoteFrameReader.h"
#include "remote/SocketCalls.h"

RemoteFrameReader::RemoteFrameReader (int stallTimeoutMs)
    : stallTimeout (juce::jmax (1, stallTimeoutMs))
{}

RemoteFrameReader::Status RemoteFrameReader::read (int socketHandle, int waitMs, juce::MemoryBlock& frame)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;

    const auto deadline = Clock::now() + milliseconds (juce::jmax (0, waitMs));

    for (;;)
    {
        const auto now = Clock::now();
        auto waitFor = duration_cast<milliseconds> (deadline - now);

        if (decoder.isMidFrame())
        {
            const auto stallLeft = duration_cast<milliseconds> (lastProgress + stallTimeout - now);
            if (stallLeft.count() <= 0)
                return Status::stalled;
            // The wait is cut to the stall limit. With a 5000 ms stall and 100 ms waits, calls on
            // a partial frame return idle until 5 s pass with no byte, and then return stalled.
            waitFor = juce::jmin (waitFor, stallLeft);
        }

        const auto ready = SocketCalls::waitForReading (socketHandle, (int) juce::jmax ((milliseconds::rep) 0, waitFor.count()));

        if (ready < 0)
            return Status::closed;

        if (ready == 0)
        {
            if (Clock::now() >= deadline)
                return Status::idle;
            continue; // the stall check above decides
        }

        const auto got = SocketCalls::receiveSome (socketHandle, decoder.getWritePointer(), decoder.getBytesWanted());

        if (got == SocketCalls::closed)
            return Status::closed;

        if (got == SocketCalls::nothingYet)
        {
            if (Clock::now() >= deadline)
                return Status::idle;
            continue;
        }

        lastProgress = Clock::now();

        switch (decoder.commit ((size_t) got))
        {
            case RemoteFrameDecoder::Status::frameReady:
                frame = decoder.takeFrame();
                return Status::frame;
            case RemoteFrameDecoder::Status::badMagic:
                return Status::badMagic;
            case RemoteFrameDecoder::Status::tooLong:
                return Status::tooLong;
            case RemoteFrameDecoder::Status::needMore:
                break;
        }
    }
}
