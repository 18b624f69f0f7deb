/*
 * Decides whether a peer address is one the remote server accepts. Text addresses and socket peers
 * are both turned into either a host-order IPv4 word or sixteen IPv6 bytes, and both go through
 * the same range tests. IPv4-mapped IPv6 addresses fall back to the IPv4 test, so one set of IPv4
 * ranges covers both families. Anything that cannot be parsed or told is refused.
 */
#include "remote/PeerAddressFilter.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
bool inRange (juce::uint32 address, juce::uint32 network, int prefixLength) noexcept
{
    const auto mask = prefixLength == 0 ? 0u : ~0u << (32 - prefixLength);
    return (address & mask) == network;
}
} // namespace

bool PeerAddressFilter::isAllowedIPv4 (juce::uint32 a) noexcept
{
    return inRange (a, 0x7f000000u, 8)      // 127/8 loopback
           || inRange (a, 0x0a000000u, 8)   // 10/8
           || inRange (a, 0xac100000u, 12)  // 172.16/12
           || inRange (a, 0xc0a80000u, 16)  // 192.168/16
           || inRange (a, 0xa9fe0000u, 16)  // 169.254/16 link-local
           || inRange (a, 0x64400000u, 10); // 100.64/10 carrier-grade NAT
}

bool PeerAddressFilter::isAllowedIPv6 (const juce::uint8 (&b)[16]) noexcept
{
    static constexpr juce::uint8 loopback[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    static constexpr juce::uint8 mappedPrefix[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };

    if (std::memcmp (b, loopback, sizeof (loopback)) == 0)
        return true;
    if ((b[0] & 0xfe) == 0xfc) // fc00::/7 unique local
        return true;
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) // fe80::/10 link-local
        return true;
    // For ::ffff:a.b.c.d, bytes 12 to 15 hold the IPv4 address in network order. They are joined
    // most significant first into the host-order word that isAllowedIPv4 expects.
    if (std::memcmp (b, mappedPrefix, sizeof (mappedPrefix)) == 0)
        return isAllowedIPv4 (((juce::uint32) b[12] << 24) | ((juce::uint32) b[13] << 16) | ((juce::uint32) b[14] << 8) | b[15]);
    return false;
}

bool PeerAddressFilter::isAllowed (const juce::String& address)
{
    const auto text = address.toStdString();

    in_addr v4{};
    if (::inet_pton (AF_INET, text.c_str(), &v4) == 1)
        return isAllowedIPv4 (ntohl (v4.s_addr));

    in6_addr v6{};
    if (::inet_pton (AF_INET6, text.c_str(), &v6) == 1)
    {
        juce::uint8 bytes[16];
        std::memcpy (bytes, &v6, sizeof (bytes));
        return isAllowedIPv6 (bytes);
    }

    return false;
}

bool PeerAddressFilter::isAllowedPeer (int socketHandle)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof (peer);

    // An invalid or unconnected socket makes getpeername fail, which counts as a refusal.
    // sockaddr_storage is large enough for either family.
    if (socketHandle < 0 || ::getpeername (socketHandle, reinterpret_cast<sockaddr*> (&peer), &length) != 0)
        return false;

    if (peer.ss_family == AF_INET)
    {
        const auto* v4 = reinterpret_cast<const sockaddr_in*> (&peer);
        return isAllowedIPv4 (ntohl (v4->sin_addr.s_addr));
    }

    if (peer.ss_family == AF_INET6)
    {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*> (&peer);
        juce::uint8 bytes[16];
        std::memcpy (bytes, &v6->sin6_addr, sizeof (bytes));
        return isAllowedIPv6 (bytes);
    }

    return false;
}
