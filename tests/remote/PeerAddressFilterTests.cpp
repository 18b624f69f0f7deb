/*
 * Checks PeerAddressFilter in two ways: a table of address strings run through isAllowed, and
 * isAllowedPeer on real socket handles from a loopback connection. The table covers IPv4 loopback,
 * the private ranges, link-local and 100.64–100.127, IPv6 loopback, unique-local and link-local
 * addresses, IPv4-mapped IPv6 forms, and text that is not an address at all.
 */
#include "remote/PeerAddressFilter.h"

#include <gtest/gtest.h>

TEST (RemotePeerFilter, OnlyLocalRangesMayConnect)
{
    struct Case
    {
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        { "127.0.0.1", true },
        { "127.255.1.2", true },
        { "10.0.0.1", true },
        { "10.255.255.255", true },
        { "172.16.0.1", true },
        { "172.31.255.254", true },
        { "172.15.255.255", false },
        { "172.32.0.0", false },
        { "192.168.1.20", true },
        { "192.169.0.1", false },
        { "169.254.3.4", true },
        { "169.253.0.1", false },
        { "100.64.0.1", true },
        { "100.127.255.255", true },
        { "100.63.255.255", false },
        { "100.128.0.0", false },
        { "8.8.8.8", false },
        { "0.0.0.0", false },
        { "255.255.255.255", false },
        { "::1", true },
        { "fc00::1", true },
        { "fd12:3456::9", true },
        { "fe80::1", true },
        { "febf::1", true },
        { "fec0::1", false },
        { "2001:db8::1", false },
        { "::", false },
        { "::ffff:192.168.0.9", true },
        { "::ffff:10.1.1.1", true },
        { "::ffff:8.8.8.8", false },
        { "::2", false },
        { "", false },
        { "localhost", false },
        { "192.168.1", false },
        { "1.2.3.4.5", false },
    };

    for (const auto& c : cases)
    {
        // Tags any failure with its address, so a failing row can be found among the rest.
        SCOPED_TRACE (c.address);
        EXPECT_EQ (PeerAddressFilter::isAllowed (c.address), c.allowed);
    }
}

TEST (RemotePeerFilter, TellsTheConnectedPeerOfASocket)
{
    juce::StreamingSocket listener;
    // Port 0 lets the system choose a free port, which getBoundPort then reads back for the
    // client.
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", listener.getBoundPort(), 2000));
    std::unique_ptr<juce::StreamingSocket> accepted (listener.waitForNextConnection());
    ASSERT_NE (accepted, nullptr);

    EXPECT_TRUE (PeerAddressFilter::isAllowedPeer (accepted->getRawSocketHandle()));
    // Both handles must be refused: -1 is not a socket, and the listener has no connected peer to
    // judge.
    EXPECT_FALSE (PeerAddressFilter::isAllowedPeer (-1));
    EXPECT_FALSE (PeerAddressFilter::isAllowedPeer (listener.getRawSocketHandle())); // no peer
}
