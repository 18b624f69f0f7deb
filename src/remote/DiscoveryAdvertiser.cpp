#include "remote/DiscoveryAdvertiser.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
/** The system's interfaces, listed again only once the kernel has reported a change of a
    link or of an IPv4 address since the last listing. A listing is a round of requests to
    the kernel, every 1.5 s all evening, for interfaces that rarely change. Where the
    kernel's reports cannot be had, every call lists. */
class SystemInterfaceWatch
{
public:
    SystemInterfaceWatch()
    {
        // Opened before the first listing, so that no change after it goes unreported.
        reports = ::socket (AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (reports < 0)
            return;
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
        if (::bind (reports, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (reports);
            reports = -1;
        }
    }

    ~SystemInterfaceWatch()
    {
        if (reports >= 0)
            ::close (reports);
    }

    std::vector<DiscoveryAdvertiser::InterfaceAddress> list()
    {
        // A report that comes while listing is read by the next call, which lists again.
        if (reports < 0 || takeReports() || ! listed)
        {
            interfaces = DiscoveryAdvertiser::getSystemInterfaces();
            listed = true;
        }
        return interfaces;
    }

private:
    /** Reads every report waiting; whether there was any, or too many to keep. */
    bool takeReports()
    {
        bool any = false;
        char buffer[4096];
        for (;;)
        {
            const auto received = ::recv (reports, buffer, sizeof (buffer), MSG_DONTWAIT);
            if (received > 0 || (received < 0 && errno == ENOBUFS))
                any = true;
            else if (received < 0 && errno == EINTR)
                continue;
            else
                return any;
        }
    }

    int reports = -1;
    bool listed = false;
    std::vector<DiscoveryAdvertiser::InterfaceAddress> interfaces;

    JUCE_DECLARE_NON_COPYABLE (SystemInterfaceWatch)
};

DiscoveryAdvertiser::InterfaceLister makeSystemInterfaceLister()
{
    return [watch = std::make_shared<SystemInterfaceWatch>()] { return watch->list(); };
}

juce::String addressText (const sockaddr* address)
{
    if (address == nullptr || address->sa_family != AF_INET)
        return {};

    char text[INET_ADDRSTRLEN] = {};
    const auto* v4 = reinterpret_cast<const sockaddr_in*> (address);
    if (::inet_ntop (AF_INET, &v4->sin_addr, text, sizeof (text)) == nullptr)
        return {};
    return juce::String (text);
}
} // namespace

DiscoveryAdvertiser::DiscoveryAdvertiser()
    : DiscoveryAdvertiser (Options{})
{}

DiscoveryAdvertiser::DiscoveryAdvertiser (Options options)
    : juce::Thread ("Discovery_broadcast"),
      id (options.id.isNotEmpty() ? options.id : juce::Uuid().toString()),
      listInterfaces (options.listInterfaces != nullptr ? std::move (options.listInterfaces)
                                                        : makeSystemInterfaceLister()),
      broadcastPort (options.broadcastPort)
{}

DiscoveryAdvertiser::~DiscoveryAdvertiser()
{
    stopThread (2000);
}

void DiscoveryAdvertiser::start()
{
    startThread (juce::Thread::Priority::low);
}

juce::String DiscoveryAdvertiser::makeAnnouncement (const juce::String& serviceId, const juce::String& address)
{
    juce::XmlElement message (RemoteIds::serviceElement);
    message.setAttribute (RemoteIds::serviceId, serviceId);
    message.setAttribute (RemoteIds::serviceName, RemoteIds::serviceNameValue);
    message.setAttribute (RemoteIds::serviceAddress, address);
    message.setAttribute (RemoteIds::servicePort, juce::String (RemoteIds::defaultPort));
    return message.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

bool DiscoveryAdvertiser::shouldAnnounce (const InterfaceAddress& entry)
{
    if (entry.address == "127.0.0.1")
        return false;

    in_addr broadcast{};
    return ::inet_pton (AF_INET, entry.broadcast.toRawUTF8(), &broadcast) == 1 && broadcast.s_addr != 0;
}

std::vector<DiscoveryAdvertiser::InterfaceAddress> DiscoveryAdvertiser::getSystemInterfaces()
{
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;

    if (::getifaddrs (&list) != 0)
        return result;

    for (auto* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;

        // Only an interface that has a broadcast address names one; the rest read as zeros.
        const auto hasBroadcast = (entry->ifa_flags & IFF_BROADCAST) != 0 && entry->ifa_broadaddr != nullptr;
        const auto broadcast = hasBroadcast ? addressText (entry->ifa_broadaddr) : juce::String ("0.0.0.0");
        result.push_back ({ addressText (entry->ifa_addr), broadcast.isNotEmpty() ? broadcast : juce::String ("0.0.0.0") });
    }

    ::freeifaddrs (list);
    return result;
}

void DiscoveryAdvertiser::run()
{
    // The socket lives on this thread only; a failed bind leaves this advertiser silent.
    juce::DatagramSocket socket (true);
    if (! socket.bindToPort (0))
        return;

    while (! threadShouldExit())
    {
        for (const auto& entry : listInterfaces())
        {
            if (threadShouldExit())
                break;
            if (! shouldAnnounce (entry))
                continue;

            const auto text = makeAnnouncement (id, entry.address);
            // A failed send is left for the next round.
            socket.write (entry.broadcast, broadcastPort, text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        }

        wait (intervalMs);
    }

    socket.shutdown();
}
