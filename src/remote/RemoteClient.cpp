/*
 * A blocking client connection. connect opens the socket and a fresh frame reader, send frames a
 * tree and writes it whole within a time-out, and receive reads frames until one holds a valid
 * tree. A failed send, or any reader status other than a frame or idle, clears the connected flag.
 * After that, sends and receives return at once until connect is called again.
 */
#include "remote/RemoteClient.h"
#include "remote/RemoteFraming.h"
#include "remote/SocketCalls.h"
#include "remote/ValueTreeStreamCheck.h"

#include <chrono>

RemoteClient::~RemoteClient()
{
    close();
}

bool RemoteClient::connect (const juce::String& host, int port, int timeoutMs)
{
    close();

    if (! socket.connect (host, port, timeoutMs))
        return false;

    SocketCalls::preventSigpipe (socket.getRawSocketHandle());
    // Each connection gets a new reader, so bytes of a half-read frame from an earlier connection
    // are never joined to the new stream.
    reader.emplace();
    connected = true;
    return true;
}

void RemoteClient::close()
{
    connected = false;
    socket.close();
    reader.reset();
}

bool RemoteClient::send (const juce::ValueTree& tree, int timeoutMs)
{
    const auto frame = RemoteFraming::frameTree (tree);
    return sendRaw (frame.getData(), frame.getSize(), timeoutMs);
}

bool RemoteClient::sendRaw (const void* data, size_t size, int timeoutMs)
{
    if (! connected)
        return false;

    if (SocketCalls::sendAll (socket.getRawSocketHandle(), data, size, timeoutMs))
        return true;

    connected = false;
    return false;
}

juce::ValueTree RemoteClient::receive (int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));
    juce::MemoryBlock frame;

    while (connected)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        // The time left is worked out afresh on each pass, so skipped invalid trees use up the
        // same deadline instead of restarting it.
        const auto status = reader->read (socket.getRawSocketHandle(), (int) juce::jmax ((decltype (left)) 0, left), frame);

        if (status == RemoteFrameReader::Status::frame)
        {
            auto tree = ValueTreeStreamCheck::read (frame.getData(), frame.getSize());
            if (tree.isValid())
                return tree;
            continue;
        }

        if (status == RemoteFrameReader::Status::idle)
            return {};

        connected = false;
    }

    return {};
}
