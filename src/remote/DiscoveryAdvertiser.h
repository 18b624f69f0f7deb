#pragma once

#include "remote/RemoteIds.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** Makes the program findable on the local network: every 1.5 s it sends one small XML
    announcement to the broadcast address of every IPv4 interface, naming that interface's
    address, on port 45454. The tablet lists the hosts it hears and connects to the address.

    Its id is made once per advertiser; the server makes a new advertiser (a new id) after
    every lost connection. Sending runs on its own thread, "Discovery_broadcast". */
class DiscoveryAdvertiser : private juce::Thread
{
public:
    /** One IPv4 address of this computer and the broadcast address of its interface. */
    struct InterfaceAddress
    {
        juce::String address;
        juce::String broadcast;
    };

    /** Called on the advertiser's thread before every round of announcements. */
    using InterfaceLister = std::function<std::vector<InterfaceAddress>()>;

    struct Options
    {
        /** Where to announce; when not set, the system's interfaces, listed again after the
            kernel reports a change. */
        InterfaceLister listInterfaces;
        /** Where the datagrams go. The announcement itself always names port 45454. */
        int broadcastPort = RemoteIds::defaultPort;
        /** The id to announce; a fresh random one when empty. */
        juce::String id;
    };

    static constexpr int intervalMs = 1500;

    DiscoveryAdvertiser();
    explicit DiscoveryAdvertiser (Options options);
    ~DiscoveryAdvertiser() override;

    /** Starts announcing at low priority. */
    void start();

    const juce::String& getId() const noexcept { return id; }

    /** The datagram for one interface address: a single-line element without declaration,
        line break or terminating zero. Any thread. */
    static juce::String makeAnnouncement (const juce::String& id, const juce::String& address);

    /** 127.0.0.1 and interfaces without a broadcast address (all zeros) are never announced.
        Any thread. */
    static bool shouldAnnounce (const InterfaceAddress& entry);

    /** The IPv4 addresses of the interfaces that are up, in the order the system lists them.
        Called on the advertiser's thread. */
    static std::vector<InterfaceAddress> getSystemInterfaces();

private:
    /** The advertiser's thread: announce on every interface, wait, again until stopped. */
    void run() override;

    const juce::String id;
    const InterfaceLister listInterfaces;
    const int broadcastPort;

    JUCE_DECLARE_NON_COPYABLE (DiscoveryAdvertiser)
};
