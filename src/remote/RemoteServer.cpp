/*
 * Runs the tablet remote across two threads. On the message thread, beginListening opens the
 * listening socket, starts the discovery advertiser and launches the listening thread; when the
 * port is taken it reports this once and lets listenRetry try again. The thread's run loop polls
 * the socket, accepts clients, filters them by address and passes each new RemoteConnection to
 * handOver. handOver parks only the newest connection under handOverLock and posts one async call.
 * adoptPendingConnection then swaps it in on the message thread and wires its callbacks: a lost
 * connection calls startRemote, and received trees go to handleMessage.
 */
#include "remote/RemoteServer.h"
#include "remote/PeerAddressFilter.h"
#include "remote/RemoteFraming.h"
#include "remote/SocketCalls.h"

#include <fcntl.h>
#include <iostream>

RemoteServer::RemoteServer()
    : RemoteServer (Options{})
{}

RemoteServer::RemoteServer (Options o)
    : juce::Thread ("PartivoxIPC listener"),
      options (std::move (o))
{
    // Set before anything can be posted, so the lambda in handOver finds a null reference once the
    // server is gone and does nothing.
    selfReference = this;
    startRemote();
}

RemoteServer::~RemoteServer()
{
    // The listening thread sleeps in poll until a client knocks; shutting the listening
    // socket down wakes it.
    signalThreadShouldExit();
    // run polls with no time-out, so without this wake-up the thread would stay in poll and
    // stopThread would spend its whole 4000 ms limit.
    if (listener != nullptr)
        SocketCalls::shutdownBoth (listener->getRawSocketHandle());
    stopThread (4000);

    if (listener != nullptr)
        listener->close();

    {
        // The listening thread has been told to stop, so this drops a connection that was accepted
        // but never adopted.
        const std::lock_guard<std::mutex> guard (handOverLock);
        pendingConnection.reset();
    }

    connection.reset();
    advertiser.reset();
    listenRetry.stop();
}

void RemoteServer::startRemote()
{
    // If the thread already runs, the socket is kept and only a new advertiser is made. Otherwise
    // beginListening starts the advertiser itself, and only when listening succeeds.
    connection.reset();

    if (isThreadRunning())
        startAdvertiser();
    else
        beginListening();
}

void RemoteServer::startAdvertiser()
{
    advertiser.reset();
    // The old advertiser is destroyed before the new one is made, so two never run at once. A
    // factory that returns nullptr leaves discovery off.
    advertiser = options.makeAdvertiser != nullptr ? options.makeAdvertiser() : std::make_unique<DiscoveryAdvertiser>();
    if (advertiser != nullptr)
        advertiser->start();
}

void RemoteServer::beginListening()
{
    listener = std::make_unique<juce::StreamingSocket>();

    // On failure the listener is cleared, which makes isListening false and lets the listenRetry
    // lambda call beginListening again. The advertiser is cleared because a tablet could not
    // connect anyway.
    if (! listener->createListener (options.port, options.bindAddress))
    {
        listener.reset();
        advertiser.reset();
        if (! saidPortTaken)
        {
            saidPortTaken = true;
            // For example, listenRetryMs 3000 prints "3 s"; the jmax keeps a value under 1000 from
            // printing "0 s".
            std::cerr << "Partivox: the tablet remote's port " << options.port
                      << " is in use (another copy of the program?): this copy's remote is unavailable until it frees;"
                         " trying again every "
                      << juce::jmax (1, options.listenRetryMs / 1000) << " s." << std::endl;
            if (onListeningChanged != nullptr)
                onListeningChanged();
        }
        listenRetry.start();
        return;
    }

    // Only reached after an earlier failure: announce the recovery, stop retrying and notify,
    // once.
    if (saidPortTaken)
    {
        saidPortTaken = false;
        std::cerr << "Partivox: the tablet remote listens on port " << options.port << " now." << std::endl;
        listenRetry.stop();
        if (onListeningChanged != nullptr)
            onListeningChanged();
    }
    startAdvertiser();

    // Accepting never blocks: a client that vanished between the wake-up and the accept
    // must not hold the listening thread.
    const auto handle = listener->getRawSocketHandle();
    ::fcntl (handle, F_SETFL, ::fcntl (handle, F_GETFL, 0) | O_NONBLOCK);

    // run reads listener's handle, so listener must be set before the thread starts.
    startThread();
}

void RemoteServer::run()
{
    // Read once; listener is only replaced by beginListening, which runs only while this thread is
    // not running.
    const auto handle = listener->getRawSocketHandle();

    while (! threadShouldExit())
    {
        // No time-out: an idle server does not wake. The destructor shuts the socket down.
        const auto ready = SocketCalls::waitForReading (handle, -1);

        if (threadShouldExit())
            break;
        // ready < 0 means the handle failed or poll failed; the 100 ms pause keeps the loop from
        // spinning. Zero could only come from a time-out, which -1 never ends in.
        if (ready < 0)
            wait (100);
        if (ready <= 0)
            continue;

        std::unique_ptr<juce::StreamingSocket> client (listener->waitForNextConnection());

        if (client == nullptr)
        {
            // Out of descriptors or a client that left before it was accepted.
            wait (20);
            continue;
        }

        // Refused before a single byte is read from it.
        if (! PeerAddressFilter::isAllowedPeer (client->getRawSocketHandle()))
            continue;

        // Built here but not started; start only happens on the message thread, in
        // adoptPendingConnection.
        handOver (std::make_shared<RemoteConnection> (std::move (client), options.stallTimeoutMs));
    }
}

void RemoteServer::handOver (std::shared_ptr<RemoteConnection> accepted)
{
    bool post = false;

    {
        const std::lock_guard<std::mutex> guard (handOverLock);
        // The new connection goes into pendingConnection and any older pending one comes out.
        // Example: clients A and B accepted before the message thread runs: A closes here, and the
        // single posted call adopts B.
        std::swap (pendingConnection, accepted);
        post = ! handOverPosted;
        // A call is posted only when none is outstanding; adoptPendingConnection clears the flag
        // again.
        handOverPosted = true;
    }

    // `accepted` now holds an older connection that never started, if any; it closes here.
    accepted.reset();

    if (post)
    {
        auto weakSelf = selfReference;
        juce::MessageManager::callAsync ([weakSelf] {
            if (auto* server = weakSelf.get())
                server->adoptPendingConnection();
        });
    }
}

void RemoteServer::adoptPendingConnection()
{
    std::shared_ptr<RemoteConnection> next;

    {
        const std::lock_guard<std::mutex> guard (handOverLock);
        // Clearing handOverPosted under the same lock lets the next accept post a fresh call.
        std::swap (next, pendingConnection);
        handOverPosted = false;
    }

    if (next == nullptr)
        return;

    // The previous client is closed without a word; the new one is the client now.
    connection.reset();
    connection = next;

    // Both client callbacks run in this order, which RemoteSync relies on to send the slots before
    // power and bypass.
    next->onConnectionMade = [this] (RemoteConnection&) {
        if (onClientConnected != nullptr)
            onClientConnected();
        if (onClientConnectedPower != nullptr)
            onClientConnectedPower();
    };

    // The identity checks ignore events from a connection that has already been replaced but still
    // reports.
    next->onConnectionLost = [this] (RemoteConnection& lost) {
        // A connection that was already replaced is no reason to restart.
        if (&lost == connection.get())
            startRemote();
    };

    next->onMessageReceived = [this] (RemoteConnection& from, const juce::ValueTree& tree) {
        if (&from == connection.get())
            handleMessage (tree);
    };

    // Started only after every callback is set, so no event arrives before its handler.
    next->start();
}

void RemoteServer::sendTree (const juce::ValueTree& tree)
{
    // Without a live client the tree is dropped silently.
    if (connection != nullptr && connection->isConnected())
        connection->sendFrame (RemoteFraming::frameTree (tree));
}

void RemoteServer::handleMessage (const juce::ValueTree& tree)
{
    // Dispatch is on the action string alone. Unknown actions are ignored. A missing property
    // arrives as a void var, which converts to 0 or false.
    const auto action = tree.getProperty (RemoteIds::actionId).toString();

    if (action == RemoteIds::presetRequest.toString())
    {
        if (onPresetRequest != nullptr)
            onPresetRequest ((int) tree.getProperty (RemoteIds::index));
    }
    else if (action == RemoteIds::bypassSyncFromClient.toString())
    {
        if (onBypassRequest != nullptr)
            onBypassRequest ((bool) tree.getProperty (RemoteIds::state));
    }
    else if (action == RemoteIds::powerSyncFromClient.toString())
    {
        if (onPowerRequest != nullptr)
            onPowerRequest ((bool) tree.getProperty (RemoteIds::state));
    }
    else if (action == RemoteIds::syncVisiblePage.toString())
    {
        if (onVisiblePageRequest != nullptr)
            onVisiblePageRequest ((int) tree.getProperty (RemoteIds::visiblePage));
    }
    else if (action == RemoteIds::ping.toString())
    {
        // A ping is answered by echoing the same tree.
        sendTree (tree);
    }
}

bool RemoteServer::isClientConnected() const noexcept
{
    return connection != nullptr && connection->isConnected();
}

int RemoteServer::getPort() const noexcept
{
    // -1 while not listening.
    return listener != nullptr ? listener->getBoundPort() : -1;
}

juce::String RemoteServer::getAdvertiserId() const
{
    return advertiser != nullptr ? advertiser->getId() : juce::String();
}
