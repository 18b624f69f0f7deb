#pragma once

#include <juce_core/juce_core.h>

/** Which peers may talk to the remote server: only addresses that cannot come from the open
    internet: loopback, private (10/8, 172.16/12, 192.168/16), link-local (169.254/16) and
    carrier-grade NAT (100.64/10), and for IPv6 ::1, fc00::/7, fe80::/10 and IPv4-mapped
    forms of the IPv4 ranges. Pure functions; any thread. */
class PeerAddressFilter
{
public:
    /** The address as text, IPv4 dotted or IPv6; anything that does not parse is refused. */
    static bool isAllowed (const juce::String& address);

    /** The connected peer of a socket handle; refused when the peer cannot be told. */
    static bool isAllowedPeer (int socketHandle);

    static bool isAllowedIPv4 (juce::uint32 addressInHostOrder) noexcept;
    static bool isAllowedIPv6 (const juce::uint8 (&bytes)[16]) noexcept;
};
