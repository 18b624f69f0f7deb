#pragma once

#include "web/WebAccessKey.h"
#include "web/WebAction.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

/** The browser remote's HTTP server: it serves the page and its assets, one event stream
    per open page (server-sent events) and the few actions a page posts, and nothing else.

    Every request must carry the access key, in the address ("?key=…", which answers with
    a cookie and a redirect to the bare address) or in that cookie (HttpOnly,
    SameSite=Strict). Peers outside loopback and the local address ranges are closed before
    a byte is read. The limits below keep a hostile or broken client from holding more than
    its share: a request must arrive whole within its time, its request line and headers
    and its body are capped, an event stream that does not read is dropped, and when every
    connection is taken the oldest one that is not an event stream makes room.

    Threads: one network thread of its own ("Partivox web remote") does all socket work and
    never waits on anything else. Actions are handed to the message thread with
    MessageManager::callAsync and answered at once, without waiting for them to run, so a
    busy or quitting message thread never holds a client. State is published from the
    message thread and sent to every stream by the network thread. */
class WebRemoteServer
{
public:
    static constexpr int defaultPort = 45455;

    struct Options
    {
        /** 0 lets the system choose (see getPort()). */
        int port = defaultPort;
        /** An IPv4 address to listen on; every interface when empty. */
        juce::String bindAddress;
        /** Open pages (event streams) at once; a page beyond them is answered 503. */
        int maxStreams = 16;
        /** Connections at once, streams included. */
        int maxConnections = 48;
        /** A request must arrive whole within this time from the connection or the previous
            answer; an idle connection is closed after it too. */
        int requestTimeoutMs = 10000;
        /** An answer or an event must be taken by the client within this time. */
        int writeTimeoutMs = 10000;
        /** Request line and headers together; bodies. */
        int maxHeaderBytes = 8192;
        int maxBodyBytes = 1024;
        /** Events waiting for a client that reads too slowly; beyond this its stream is
            dropped (its page reconnects and gets the whole state again). */
        int maxQueuedEventBytes = 512 * 1024;
    };

    WebRemoteServer (WebAccessKey key, Options options);
    /** Stops. Message thread. */
    ~WebRemoteServer();

    /** Called on the message thread for each accepted action. Set before start(). */
    std::function<void (const WebAction&)> onAction;

    /** Starts listening; false when the port cannot be had. Message thread. */
    bool start();
    /** Closes every connection and ends the network thread. Message thread. */
    void stop();

    bool isRunning() const noexcept { return running != nullptr; }
    /** The port listened on; -1 when not running. */
    int getPort() const noexcept;

    /** Sets one named part of the state ("slots", "selection", …) to a JSON text: streams
        that open later get it first thing, and every open stream gets it now, as an event
        of that name. Parts are sent to a new stream in the order they were first
        published. Message thread. */
    void publish (const juce::String& part, const juce::String& json);

    /** Open event streams and connections; any thread (for tests and the settings page). */
    int getNumStreams() const noexcept;
    int getNumConnections() const noexcept;

    const Options& getOptions() const noexcept { return options; }

private:
    class Running;

    WebAccessKey key;
    Options options;
    std::unique_ptr<Running> running;

    JUCE_DECLARE_NON_COPYABLE (WebRemoteServer)
};
