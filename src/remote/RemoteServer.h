#pragma once

#include "remote/DiscoveryAdvertiser.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteIds.h"
#include "timing/MessageThreadTicker.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>

/** The tablet remote's server: it announces the program on the local network, accepts one
    TCP connection at a time (a new client replaces the old one, whose socket is closed),
    hands every tree a client sends to the dispatcher and sends trees back.

    Threads: the message thread owns the server, runs every callback and every send; the
    listening thread only accepts, refuses peers outside the local address ranges, and
    hands the new connection over to the message thread, which replaces the current one
    there, so a send never races with a replacement or a restart.

    When the port is taken (another copy of the program has it) the server says so once on
    standard error, keeps discovery quiet, since a tablet that found it could not connect,
    and tries again every few seconds; once it listens, discovery starts. */
class RemoteServer : private juce::Thread
{
public:
    struct Options
    {
        int port = RemoteIds::defaultPort;
        /** The address to listen on; every interface when empty. */
        juce::String bindAddress;
        /** How long a frame may stop arriving half way before its connection is dropped. */
        int stallTimeoutMs = RemoteFrameReader::defaultStallTimeoutMs;
        /** Makes the discovery advertiser on every start: the system's interfaces when not
            set; an advertiser that is nullptr means none. */
        std::function<std::unique_ptr<DiscoveryAdvertiser>()> makeAdvertiser;
        /** How often a port that was taken is tried again. */
        int listenRetryMs = 3000;
    };

    /** Starts advertising and listening at once (as startRemote does). Message thread. */
    RemoteServer();
    explicit RemoteServer (Options options);
    /** Stops listening, closes the connection and stops the advertiser. Message thread. */
    ~RemoteServer() override;

    /** Called on the message thread, in this order, when a client connects. */
    std::function<void()> onClientConnected;
    std::function<void()> onClientConnectedPower;
    /** Client requests; called on the message thread. */
    std::function<void (int index)> onPresetRequest;
    std::function<void (bool state)> onBypassRequest;
    std::function<void (bool state)> onPowerRequest;
    std::function<void (int page)> onVisiblePageRequest;

    /** Drops the current connection, starts a new advertiser (a new id) and listens if it
        does not already. Called at construction and after every lost connection. Message thread. */
    void startRemote();

    /** Sends one tree to the client; does nothing without one. Message thread. */
    void sendTree (const juce::ValueTree& tree);

    /** Handles one tree from the client: the action decides, in the protocol's order. Message thread. */
    void handleMessage (const juce::ValueTree& tree);

    bool isClientConnected() const noexcept;
    bool isListening() const noexcept { return listener != nullptr; }
    /** Called when isListening() changes: the port was taken, or is ours after all. Message thread. */
    std::function<void()> onListeningChanged;
    /** The port actually listened on (useful when the options asked for port 0). */
    int getPort() const noexcept;
    juce::String getAdvertiserId() const;

private:
    /** The listening thread. */
    void run() override;
    /** Listens if the port is free; otherwise says so (once) and tries again later. */
    void beginListening();
    void startAdvertiser();
    /** Called on the listening thread. */
    void handOver (std::shared_ptr<RemoteConnection> accepted);
    void adoptPendingConnection();

    const Options options;
    std::unique_ptr<juce::StreamingSocket> listener;
    std::unique_ptr<DiscoveryAdvertiser> advertiser;
    // Runs only while the port is taken.
    MessageThreadTicker listenRetry { options.listenRetryMs, [this] { if (listener == nullptr) beginListening(); }, false };
    bool saidPortTaken = false;
    std::shared_ptr<RemoteConnection> connection;

    // The newest accepted connection on its way to the message thread. Only the newest
    // matters, since each new client replaces the previous one anyway.
    std::mutex handOverLock;
    std::shared_ptr<RemoteConnection> pendingConnection;
    bool handOverPosted = false;

    juce::WeakReference<RemoteServer> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RemoteServer)
    JUCE_DECLARE_NON_COPYABLE (RemoteServer)
};
