#pragma once

#include "remote/RemoteFrameReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/** The client side of the tablet protocol, for the command-line remote and the tests: a
    blocking connection that sends trees and reads the host's trees with the same framing
    reader and tree check as the host. Used by one thread at a time (its caller's). */
class RemoteClient
{
public:
    RemoteClient() = default;
    ~RemoteClient();

    bool connect (const juce::String& host, int port, int timeoutMs);
    void close();
    /** False once the host closed the connection or it failed. */
    bool isConnected() const noexcept { return connected; }

    bool send (const juce::ValueTree& tree, int timeoutMs = 2000);
    /** Any bytes, framed or not (tests speak wrongly on purpose). */
    bool sendRaw (const void* data, size_t size, int timeoutMs = 2000);

    /** The next valid tree within `timeoutMs`, or an invalid tree when none came in time or
        the connection ended (isConnected() tells which). Frames that do not hold a valid
        tree are skipped. */
    juce::ValueTree receive (int timeoutMs);

    int getSocketHandle() const noexcept { return socket.getRawSocketHandle(); }

private:
    juce::StreamingSocket socket;
    std::optional<RemoteFrameReader> reader;
    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE (RemoteClient)
};
