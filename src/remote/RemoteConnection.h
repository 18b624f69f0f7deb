#pragma once

#include "remote/RemoteFrameReader.h"
#include "remote/ValueTreeStreamCheck.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

/** One tablet connection. Its reader thread takes frames off the socket with a reader of
    our own, checks each tree's bytes before the framework reads them, and hands whole,
    valid trees to the message thread; frames that are not a valid tree are dropped. A
    wrong magic number, an oversized length or a frame that stalls half way ends the
    connection. Sends are written on the message thread without ever waiting longer than
    the send time-out; a peer that does not take its data is dropped.

    The object is made on the server's listening thread and from then on belongs to the
    message thread, which sets the callbacks, starts it and deletes it. Jobs it posts hold
    only a weak reference, so deleting it (also from inside its own callbacks, which run
    while such a job keeps it alive) is safe. */
class RemoteConnection : public std::enable_shared_from_this<RemoteConnection>, private juce::Thread
{
public:
    static constexpr int sendTimeoutMs = 1000;
    /** Trees read but not yet handled on the message thread, in frame bytes; the reader
        waits above this, so a peer cannot pile up work faster than it is done. */
    static constexpr size_t maxPendingBytes = 4u << 20;

    /** Called on the listening thread. Takes over the accepted socket. */
    RemoteConnection (std::unique_ptr<juce::StreamingSocket> socket, int stallTimeoutMs);
    /** Stops the reader thread and closes the socket. Message thread (or the listening
        thread for a connection that never started). */
    ~RemoteConnection() override;

    /** All three are called on the message thread. */
    std::function<void (RemoteConnection&)> onConnectionMade;
    std::function<void (RemoteConnection&)> onConnectionLost;
    std::function<void (RemoteConnection&, const juce::ValueTree&)> onMessageReceived;

    const juce::String connectionName{ "PartivoxIPC" };

    /** Reports the connection as made and starts reading. Message thread. */
    void start();

    /** Writes one frame; on failure the connection is shut down and reported lost by the
        reader. Message thread. */
    bool sendFrame (const juce::MemoryBlock& frame);

    /** Ends the connection now; the reader reports it lost. Message thread. */
    void disconnect();

    bool isConnected() const noexcept { return connected.load(); }

private:
    /** The reader thread. */
    void run() override;
    /** Called on the reader thread: hand a tree, or the loss, to the message thread. */
    void deliver (const juce::ValueTree& tree, size_t frameBytes);
    void postLost();

    std::unique_ptr<juce::StreamingSocket> socket;
    const int stallTimeoutMs;
    std::atomic<bool> connected{ true };
    std::atomic<size_t> pendingBytes{ 0 };

    JUCE_DECLARE_NON_COPYABLE (RemoteConnection)
};
