#include "NetnsPair.h"
#include "RemoteRig.h"
#include "remote/DiscoveryAdvertiser.h"
#include "remote/RemoteTrees.h"

#include <gtest/gtest.h>

using namespace partivox::test;

namespace
{
struct Datagram
{
    juce::String text;
    juce::String sender;
    double arrivedMs;
};

/** Datagrams that reach a bound socket within `timeoutMs` (the message loop keeps turning). */
std::vector<Datagram> receiveDatagrams (juce::DatagramSocket& socket, int timeoutMs, size_t maxCount = 100)
{
    std::vector<Datagram> result;
    // The deadline is absolute, so the time spent on reads and on the message loop counts against
    // the timeout.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // Stops at maxCount datagrams or at the deadline, whichever comes first.
    while (result.size() < maxCount && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // Waits at most 20 ms, so the deadline and the message loop are checked often even when
        // nothing arrives.
        if (socket.waitUntilReady (true, 20) == 1)
        {
            char buffer[2048];
            juce::String sender;
            int port = 0;
            // A non-blocking read; the sender's address is kept so tests can check which interface
            // a datagram left from.
            const auto n = socket.read (buffer, sizeof (buffer), false, sender, port);
            if (n > 0)
                result.push_back ({ juce::String::fromUTF8 (buffer, n), sender, juce::Time::getMillisecondCounterHiRes() });
        }
        // Runs the message loop for a moment, so work queued on the message thread runs between
        // reads instead of stalling until the deadline.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return result;
}

/** Two namespaces joined by a veth pair with one address on each side; a receiver in B that
    listens on the broadcast address only (what it gets was broadcast), and a started
    advertiser in A, which reads that namespace's interfaces itself. */
struct AdvertisedAcrossVeth
{
    // Stops at the first failure and leaves its reason in error; the tests assert that error is
    // empty before using the members.
    AdvertisedAcrossVeth (const char* addressA, const char* addressB, const char* broadcast)
        : net ({ { addressA, addressB, broadcast } })
    {
        if (! net.ready)
        {
            error = net.error;
            return;
        }
        bool bound = false;
        // The socket is created inside B so that it belongs to B's namespace; the port is the one
        // the announcements name.
        net.runInB ([&] {
            receiver = std::make_unique<juce::DatagramSocket>();
            bound = receiver->bindToPort (45454, broadcast);
        });
        if (! bound)
        {
            error = "the receiver could not listen on " + juce::String (broadcast);
            return;
        }
        // Started inside A, so the advertiser lists and sends from A's interfaces.
        net.runInA ([&] {
            advertiser = std::make_unique<DiscoveryAdvertiser>();
            advertiser->start();
        });
    }

    // Declared first, so the namespaces are torn down only after the advertiser and receiver are
    // destroyed.
    NetnsPair net;
    std::unique_ptr<juce::DatagramSocket> receiver;
    std::unique_ptr<DiscoveryAdvertiser> advertiser;
    juce::String error;
};

juce::String announcement (const juce::String& id, const juce::String& address)
{
    // The exact expected text, with attributes in this order: id, name, address and port.
    return "<PartiControlService id=\"" + id + "\" name=\"Parti Control\" address=\"" + address + "\" port=\"45454\"/>";
}
} // namespace

TEST (AdvertiserDatagram, OneExactDatagramPerAnnouncedInterfaceEveryInterval)
{
    juce::DatagramSocket receiver;
    ASSERT_TRUE (receiver.bindToPort (0, "127.0.0.1"));

    // Only the two loopback destinations below are sent to; the others must be skipped.
    DiscoveryAdvertiser::Options options;
    options.id = "0123456789abcdef0123456789abcdef";
    options.broadcastPort = receiver.getBoundPort();
    options.listInterfaces = [] {
        return std::vector<DiscoveryAdvertiser::InterfaceAddress>{
            { "127.0.0.1", "127.255.255.255" }, // loopback itself
            { "192.0.2.7", "127.0.0.1" },
            { "10.9.8.7", "0.0.0.0" }, // no broadcast address
            { "192.0.2.8", "127.0.0.1" },
        };
    };
    auto advertiser = std::make_unique<DiscoveryAdvertiser> (options);
    advertiser->start();

    // Two rounds of the two announced interfaces are four datagrams; 2.5 s allows for the two
    // rounds.
    const auto datagrams = receiveDatagrams (receiver, 2500, 4);
    // Destroying the advertiser stops any further sending.
    advertiser.reset();

    ASSERT_EQ (datagrams.size(), 4u);
    // Within a round the datagrams follow the order of the interface list.
    for (size_t round = 0; round < 2; ++round)
    {
        EXPECT_EQ (datagrams[2 * round].text, announcement (options.id, "192.0.2.7"));
        EXPECT_EQ (datagrams[2 * round + 1].text, announcement (options.id, "192.0.2.8"));
    }
    // The gap between the first datagrams of two rounds is the interval; it must lie between 1.3
    // and 3 s.
    const auto interval = datagrams[2].arrivedMs - datagrams[0].arrivedMs;
    EXPECT_GT (interval, 1300.0);
    EXPECT_LT (interval, 3000.0);
}

TEST (AdvertiserDatagram, TheAnnouncementIsOneLineWithAttributesInOrder)
{
    const auto text = DiscoveryAdvertiser::makeAnnouncement ("00112233445566778899aabbccddeeff", "192.168.4.20");
    EXPECT_EQ (text, announcement ("00112233445566778899aabbccddeeff", "192.168.4.20"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_FALSE (text.contains ("<?xml"));
    // The UTF-8 byte count equals strlen only if the text contains no zero byte.
    EXPECT_EQ ((size_t) text.getNumBytesAsUTF8(), std::strlen (text.toRawUTF8()));
}

TEST (AdvertiserDatagram, LoopbackAndInterfacesWithoutBroadcastAreSkipped)
{
    struct Case
    {
        const char* address;
        const char* broadcast;
        bool announced;
    };
    const Case cases[] = {
        { "192.168.1.5", "192.168.1.255", true },
        { "10.0.0.2", "10.255.255.255", true },
        { "127.0.0.1", "127.255.255.255", false },
        { "172.16.0.9", "0.0.0.0", false },
        { "172.16.0.9", "", false },
        { "127.0.1.1", "127.255.255.255", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.address) + " / " + c.broadcast);
        EXPECT_EQ (DiscoveryAdvertiser::shouldAnnounce ({ c.address, c.broadcast }), c.announced);
    }
}

TEST (AdvertiserDatagram, EveryAdvertiserMakesItsOwnRandomId)
{
    const DiscoveryAdvertiser a, b;
    for (const auto* advertiser : { &a, &b })
    {
        const auto& id = advertiser->getId();
        EXPECT_EQ (id.length(), 32);
        EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
        // In a version-4 UUID written as 32 hex digits, the version digit sits at index 12.
        EXPECT_EQ (id[12], '4'); // version 4
    }
    EXPECT_NE (a.getId(), b.getId());
}

TEST (AdvertiserDatagram, AfterADisconnectTheNextDatagramCarriesANewId)
{
    juce::DatagramSocket receiver;
    ASSERT_TRUE (receiver.bindToPort (0, "127.0.0.1"));
    const auto port = receiver.getBoundPort();

    auto options = loopbackServerOptions();
    // The server builds every advertiser through this factory, so its replacement also sends to
    // the local receiver.
    options.makeAdvertiser = [port] {
        DiscoveryAdvertiser::Options a;
        a.broadcastPort = port;
        a.listInterfaces = [] { return std::vector<DiscoveryAdvertiser::InterfaceAddress>{ { "192.0.2.1", "127.0.0.1" } }; };
        return std::make_unique<DiscoveryAdvertiser> (a);
    };
    RemoteServer server (options);

    const auto first = receiveDatagrams (receiver, 2500, 1);
    ASSERT_EQ (first.size(), 1u);
    // The id the server reports is the one its current advertiser sends.
    const auto firstId = server.getAdvertiserId();
    EXPECT_EQ (first[0].text, announcement (firstId, "192.0.2.1"));

    {
        PumpingClient client;
        ASSERT_TRUE (client.connect (server.getPort()));
        ASSERT_TRUE (pumpUntil ([&] { return server.isClientConnected(); }, 3000));
    }
    ASSERT_TRUE (pumpUntil ([&] { return server.getAdvertiserId() != firstId; }, 3000));

    // Whatever the old advertiser sent before it stopped is already waiting; after it,
    // only the new id comes.
    auto later = receiveDatagrams (receiver, 2500, 10);
    // Drops datagrams that the old advertiser sent before it stopped; from the first datagram with
    // the new id on, the old id must not appear.
    while (! later.empty() && later.front().text.contains (firstId))
        later.erase (later.begin());
    ASSERT_FALSE (later.empty());
    EXPECT_EQ (later.front().text, announcement (server.getAdvertiserId(), "192.0.2.1"));
    for (const auto& d : later)
        EXPECT_FALSE (d.text.contains (firstId));
}

TEST (AdvertiserNetns, ABroadcastCrossesAVethPairNamingItsInterfaceAddress)
{
    AdvertisedAcrossVeth rig ("10.231.7.1/24", "10.231.7.2/24", "10.231.7.255");
    ASSERT_TRUE (rig.error.isEmpty()) << rig.error;
    // The binding names refer to the rig's members, so resetting them below destroys the
    // advertiser first, then the receiver.
    auto& [net, receiver, advertiser, error] = rig;

    const auto datagrams = receiveDatagrams (*receiver, 2500, 10);
    advertiser.reset();
    receiver.reset();

    ASSERT_GE (datagrams.size(), 1u);
    ASSERT_LE (datagrams.size(), 2u); // one per interval, and only veth0 has a broadcast address
    for (const auto& d : datagrams)
    {
        // The id is taken from the first datagram itself, and every datagram must repeat it and
        // name veth0's address.
        EXPECT_EQ (d.text,
                   announcement (
                       datagrams[0].text.fromFirstOccurrenceOf ("id=\"", false, false).upToFirstOccurrenceOf ("\"", false, false),
                       "10.231.7.1"));
        // The sender is veth0's own address, so the datagram left from the interface it announces.
        EXPECT_EQ (d.sender, "10.231.7.1");
    }
}

TEST (AdvertiserNetns, AnAddressChangedWhileItRunsIsAnnouncedFromTheNextRoundOn)
{
    // The system's interfaces are listed again only when the kernel reports a change.
    AdvertisedAcrossVeth rig ("10.231.6.1/24", "10.231.6.2/24", "10.231.6.255");
    ASSERT_TRUE (rig.error.isEmpty()) << rig.error;
    auto& [net, receiver, advertiser, error] = rig;

    const auto before = receiveDatagrams (*receiver, 2500, 1);
    ASSERT_EQ (before.size(), 1u);
    EXPECT_EQ (before[0].sender, "10.231.6.1");
    EXPECT_EQ (before[0].text, announcement (advertiser->getId(), "10.231.6.1"));

    ASSERT_TRUE (net.ipInA ("addr del 10.231.6.1/24 dev veth0"));
    // The new address keeps the same broadcast address, so the receiver in B still gets the
    // datagrams.
    ASSERT_TRUE (net.ipInA ("addr add 10.231.6.3/24 broadcast 10.231.6.255 dev veth0"));

    // A round that was under way may still bring the old address; every later one names the new.
    auto after = receiveDatagrams (*receiver, 4000, 3);
    const auto id = advertiser->getId();
    advertiser.reset();
    receiver.reset();
    // Drops datagrams from the old address that were still under way; at least two rounds must
    // follow.
    while (! after.empty() && after.front().sender == "10.231.6.1")
        after.erase (after.begin());
    ASSERT_GE (after.size(), 2u);
    for (const auto& d : after)
    {
        EXPECT_EQ (d.sender, "10.231.6.3");
        EXPECT_EQ (d.text, announcement (id, "10.231.6.3"));
    }
}

TEST (IPCNetns, APeerFromOutsideTheLocalRangesIsRefusedBeforeAnyRead)
{
    // 198.51.100.0/24 is a documentation range: to the server it is the open internet.
    NetnsPair net ({ { "10.231.8.1/24", "10.231.8.2/24", "10.231.8.255" }, { "198.51.100.1/24", "198.51.100.2/24", nullptr } });
    ASSERT_TRUE (net.ready) << net.error;

    // The server listens inside A; its advertiser announces nowhere.
    std::unique_ptr<RemoteServer> server;
    net.runInA ([&] {
        auto options = loopbackServerOptions();
        // An empty bind address with the default port makes the server listen on A's addresses on
        // both links.
        options.bindAddress = {};
        options.port = RemoteIds::defaultPort;
        server = std::make_unique<RemoteServer> (options);
    });
    ASSERT_TRUE (server->isListening());
    HeldNotes keyboard;
    QuickLoadSlots slots (keyboard);
    SwitchesModel switches;
    MatrixModel matrix;
    // Remote sync on the server, so an accepted peer receives the greeting checked below.
    auto sync = std::make_unique<RemoteSync> (*server, slots, switches, matrix);

    PumpingClient outsider, neighbour;
    bool outsiderConnected = false, neighbourConnected = false;
    net.runInB ([&] {
        outsiderConnected = outsider.client.connect ("198.51.100.1", RemoteIds::defaultPort, 2000);
        neighbourConnected = neighbour.client.connect ("10.231.8.1", RemoteIds::defaultPort, 2000);
    });
    // Both TCP connections are accepted; the refusal comes only after that.
    ASSERT_TRUE (outsiderConnected);
    ASSERT_TRUE (neighbourConnected);

    outsider.send (RemoteTrees::buildPing());
    // The outsider's ping gets no reply, and the server closes its connection.
    EXPECT_FALSE (outsider.receive (2000).isValid());
    EXPECT_FALSE (outsider.client.isConnected());

    // The neighbour in the local range gets the greeting, which begins with the perform-sync tree.
    EXPECT_EQ (neighbour.receiveGreeting()[0].getType(), RemoteIds::performSyncTree);
    EXPECT_TRUE (neighbour.repliesBeforePing().empty());

    outsider.client.close();
    neighbour.client.close();
    // Waits until the server has seen both clients go, before tearing down.
    pumpUntil ([&] { return ! server->isClientConnected(); }, 3000);
    // The sync object is destroyed before the server it was built on, and the server is destroyed
    // inside A, where it was created.
    sync.reset();
    net.runInA ([&] { server.reset(); });
}
