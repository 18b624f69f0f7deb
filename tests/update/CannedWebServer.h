/*
 * Serves one fixed HTTP reply on a loopback port the system picks, from a thread of its own, so a
 * test can point a client at it. The constructor binds the listener and then starts the thread.
 * run takes one connection at a time and stores the first line of what it read under requestLock.
 * Then it either writes the status and body and closes, or, when hanging, holds the connection
 * until shutdown. requests() copies those lines under the same lock, so the test thread can read
 * them while run adds more.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace partivox::test
{
/** A web server on loopback that answers every request with one canned response, or (when
    hanging) accepts and never answers. */
class CannedServer : private juce::Thread
{
public:
    CannedServer (int statusCode, juce::String page, bool hangs = false)
        : juce::Thread ("canned web server"), status (statusCode), body (std::move (page)), hang (hangs)
    {
        // Port 0 lets the system choose a free port; site() reads it back with getBoundPort.
        EXPECT_TRUE (socket.createListener (0, "127.0.0.1"));
        startThread();
    }

    ~CannedServer() override
    {
        // Closing the listener makes waitForNextConnection return null, which ends run. The exit
        // flag is set first so the hanging loop also stops, and stopThread can return before its
        // 5000 ms limit.
        signalThreadShouldExit();
        socket.close();
        stopThread (5000);
    }

    juce::URL site() const { return juce::URL ("http://127.0.0.1:" + juce::String (socket.getBoundPort())); }
    /** The first line of every request so far. */
    juce::StringArray requests() const
    {
        const juce::ScopedLock lock (requestLock);
        return requestLines;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (socket.waitForNextConnection());
            if (client == nullptr)
                return;
            // One byte is kept back from the read so the buffer stays zero-terminated. A failed
            // read is clamped to 0 below and stores an empty line.
            char buffer[4096] = {};
            client->waitUntilReady (true, 2000);
            const auto got = client->read (buffer, sizeof (buffer) - 1, false);
            {
                const juce::ScopedLock lock (requestLock);
                requestLines.add (juce::String (buffer, (size_t) juce::jmax (0, got)).upToFirstOccurrenceOf ("\r\n", false, false));
            }
            if (hang)
            {
                while (! threadShouldExit())
                    wait (20);
                return;
            }
            // Content-Length counts UTF-8 bytes rather than characters, matching the byte count
            // passed to write.
            const auto reply = "HTTP/1.1 " + juce::String (status) + " Whatever\r\nContent-Type: text/html\r\nContent-Length: "
                               + juce::String (body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
            client->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
            client->close();
        }
    }

    juce::StreamingSocket socket;
    const int status;
    const juce::String body;
    const bool hang;
    juce::CriticalSection requestLock;
    juce::StringArray requestLines;
};
} // namespace partivox::test
