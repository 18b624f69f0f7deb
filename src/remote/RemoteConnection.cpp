/*
 * Runs one tablet connection. The reader thread pulls frames through a frame reader, checks them
 * and posts valid trees to the message thread, while the message thread sends and owns the object.
 * Both sides share the connected flag and the count of posted but unhandled frame bytes, which
 * throttles reading. Posted jobs lock a weak reference, so the object must be owned by a
 * std::shared_ptr; otherwise weak_from_this is empty and no callback ever runs.
 */
#include "remote/RemoteConnection.h"
#include "remote/SocketCalls.h"

#include <juce_events/juce_events.h>

namespace
{
/** How long the reader waits for bytes before it looks whether it should stop. */
constexpr int readerPollMs = 100;
} // namespace

RemoteConnection::RemoteConnection (std::unique_ptr<juce::StreamingSocket> s, int stallMs)
    : juce::Thread ("PartivoxIPC reader"),
      socket (std::move (s)),
      stallTimeoutMs (stallMs)
{
    SocketCalls::preventSigpipe (socket->getRawSocketHandle());
}

RemoteConnection::~RemoteConnection()
{
    // Exit is signalled before the shutdown. The reader, woken by the shutdown, then sees the flag
    // and does not post a loss for a connection that is being deleted.
    signalThreadShouldExit();
    SocketCalls::shutdownBoth (socket->getRawSocketHandle());
    stopThread (4000);
    socket->close();
}

void RemoteConnection::start()
{
    if (onConnectionMade != nullptr)
        onConnectionMade (*this);

    // onConnectionMade runs before the thread starts, so no message can be delivered before the
    // connection is reported.
    startThread();
}

bool RemoteConnection::sendFrame (const juce::MemoryBlock& frame)
{
    if (! connected.load())
        return false;

    if (SocketCalls::sendAll (socket->getRawSocketHandle(), frame.getData(), frame.getSize(), sendTimeoutMs))
        return true;

    disconnect();
    return false;
}

void RemoteConnection::disconnect()
{
    connected = false;
    SocketCalls::shutdownBoth (socket->getRawSocketHandle());
}

void RemoteConnection::run()
{
    RemoteFrameReader reader (stallTimeoutMs);
    juce::MemoryBlock frame;
    const auto handle = socket->getRawSocketHandle();

    while (! threadShouldExit())
    {
        // While more than 4 MiB of delivered frames wait for the message thread, the socket is not
        // read, so the peer's data backs up in the socket instead of in memory.
        if (pendingBytes.load() > maxPendingBytes)
        {
            wait (5);
            continue;
        }

        const auto status = reader.read (handle, readerPollMs, frame);

        if (status == RemoteFrameReader::Status::idle)
            continue;

        if (status == RemoteFrameReader::Status::frame)
        {
            // A frame that is not a valid tree is dropped; the connection goes on.
            auto tree = ValueTreeStreamCheck::read (frame.getData(), frame.getSize());
            if (tree.isValid())
                deliver (tree, frame.getSize());
            continue;
        }

        // Closed, or a peer that does not speak the framing: this connection is over.
        connected = false;
        SocketCalls::shutdownBoth (handle);
        if (! threadShouldExit())
            postLost();
        return;
    }
}

void RemoteConnection::deliver (const juce::ValueTree& tree, size_t frameBytes)
{
    pendingBytes += frameBytes;
    std::weak_ptr<RemoteConnection> weakSelf = weak_from_this();

    juce::MessageManager::callAsync ([weakSelf, tree, frameBytes] {
        if (auto self = weakSelf.lock())
        {
            self->pendingBytes -= frameBytes;
            if (self->onMessageReceived != nullptr)
                self->onMessageReceived (*self, tree);
        }
    });
}

void RemoteConnection::postLost()
{
    std::weak_ptr<RemoteConnection> weakSelf = weak_from_this();

    juce::MessageManager::callAsync ([weakSelf] {
        if (auto self = weakSelf.lock())
            if (self->onConnectionLost != nullptr)
                self->onConnectionLost (*self);
    });
}
