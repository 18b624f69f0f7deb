/*
 * Tests the web remote server's limits with raw sockets and event streams. The tests cover sixteen
 * event streams at once with a 503 for the next, and oversized or slow requests closed without a
 * reply. They also cover idle connections beyond maxConnections giving way while the open page
 * stays, a stream that stops reading being dropped once its queue passes maxQueuedEventBytes, and
 * a peer outside the local ranges being refused across a pair of network namespaces. rawConnection
 * and closedWithin give byte-level control that the HTTP helpers lack. Most tests end by checking
 * that the remaining pages still get events, so a limit that hurt the others would fail.
 */
#include "../remote/NetnsPair.h"
#include "WebRemoteRig.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace partivox::test;

namespace
{
/** A connection that sends what it is given and then only waits. */
std::unique_ptr<juce::StreamingSocket> rawConnection (int port, const std::string& bytes = {})
{
    auto socket = std::make_unique<juce::StreamingSocket>();
    // Connect gives up after 2000 ms and returns null, which each caller asserts against.
    if (!socket->connect ("127.0.0.1", port, 2000))
        return nullptr;
    if (!bytes.empty())
        socket->write (bytes.data(), (int) bytes.size());
    return socket;
}

/** Whether the server closed the connection within the time, reading past what it sent. */
bool closedWithin (juce::StreamingSocket& socket, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    char buffer[4096];
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        // waitUntilReady returns 1 when readable. Any data read is thrown away, and only a read of
        // 0 or less, meaning closed or failed, counts as closed.
        if (socket.waitUntilReady (true, 50) == 1)
            if (socket.read (buffer, sizeof (buffer), false) <= 0)
                return true;
    }
    return false;
}
} // namespace

TEST (WebRemoteLimits, SixteenPagesAtOnceAndTheNextIsToldWhy)
{
    WebRemoteRig rig;
    std::vector<std::unique_ptr<EventStream>> pages;
    for (int i = 0; i < 16; ++i)
        pages.push_back (rig.openStream());
    // The stream count lives on the server and only changes as the message loop turns, hence
    // pumpWhile rather than a plain check.
    ASSERT_TRUE (pumpWhile ([&] { return rig.remote.getServer()->getNumStreams() < 16; }, 3000));

    // With sixteen streams open, the seventeenth must be told 503 instead of hanging.
    EventStream seventeenth ("127.0.0.1", rig.port(), rig.cookie());
    EXPECT_EQ (seventeenth.status(), 503);

    // One page closes: its place is free again.
    pages.front()->close();
    // Waits for the count to fall to 15 so the next stream really takes the freed place.
    ASSERT_TRUE (pumpWhile ([&] { return rig.remote.getServer()->getNumStreams() > 15; }, 3000));
    EventStream another ("127.0.0.1", rig.port(), rig.cookie());
    EXPECT_EQ (another.status(), 200);

    // Everybody still hears changes.
    rig.switches.setPower (false);
    const auto powerOff = [] (const juce::var& s) { return !(bool) s["power"]; };
    // Starts at 1 because pages[0] was closed above.
    for (size_t i = 1; i < pages.size(); ++i)
        EXPECT_TRUE (awaitEvent (*pages[i], "switches", powerOff)) << "page " << i;
    EXPECT_TRUE (awaitEvent (another, "switches", powerOff));
}

TEST (WebRemoteLimits, OversizedAndSlowRequestsAreClosedUnanswered)
{
    WebRemoteServer::Options limits;
    // A 600 ms request time keeps the slow case well inside the 3000 ms bound checked below.
    limits.requestTimeoutMs = 600;
    WebRemoteRig rig (limits);
    auto page = rig.openStream();
    ASSERT_TRUE (nextEvent (*page, "preset").has_value());

    // A request line or a header over the cap: closed without an answer.
    const auto longLine = "GET /?key=" + rig.key() + "&pad=" + std::string (9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n";
    // The 9000-byte pads overrun the line and header caps. manyHeaders sends 2000 short headers,
    // about 21 KB in all, so a cap on their number or total size is hit as well.
    const auto longHeader =
        "GET / HTTP/1.1\r\nCookie: partivox_remote_key=" + rig.key() + "\r\nX-Pad: " + std::string (9000, 'b') + "\r\n\r\n";
    std::string manyHeaders = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 2000; ++i)
        manyHeaders += "X-" + std::to_string (i) + ": 1\r\n";
    for (const auto& request : {longLine, longHeader, manyHeaders})
    {
        auto socket = rawConnection (rig.port(), request);
        ASSERT_NE (socket, nullptr);
        char reply[16] = {};
        EXPECT_TRUE (closedWithin (*socket, 2000));
        EXPECT_LE (socket->read (reply, sizeof (reply), false), 0) << "no answer at all";
    }

    // A request that never ends, one byte at a time, is closed after the request time.
    auto slow = rawConnection (rig.port(), "G");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    bool closed = false;
    // 45 bytes at one per 150 ms wait would take about 6750 ms, and the header block has no blank
    // line, so the request never completes. The socket turning readable first is taken as the
    // server closing.
    for (const char c : std::string ("ET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: yes\r\n"))
    {
        if (slow->waitUntilReady (true, 150) == 1)
        {
            closed = true;
            break;
        }
        slow->write (&c, 1);
    }
    closed = closed || closedWithin (*slow, 2000);
    EXPECT_TRUE (closed);
    // Measured from the first byte, so the close must come well before the trickle could have
    // finished.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);

    // The server still answers normal requests after all the rejected ones.
    EXPECT_EQ (rig.get ("/", rig.cookie()).status, 200);
    rig.switches.setBypass (true);
    EXPECT_TRUE (awaitEvent (*page, "switches", [] (auto& s) { return (bool) s["bypass"]; }));
}

TEST (WebRemoteLimits, SurplusConnectionsMakeRoomButNeverTakeAnOpenPage)
{
    WebRemoteServer::Options limits;
    limits.maxConnections = 8;
    WebRemoteRig rig (limits);
    auto page = rig.openStream();
    ASSERT_TRUE (nextEvent (*page, "preset").has_value());

    // More idle connections than there is room for: the oldest make room, the page stays.
    std::vector<std::unique_ptr<juce::StreamingSocket>> idle;
    // 20 idle connections that send nothing, against a cap of 8; the page's stream must not be one
    // of those closed.
    for (int i = 0; i < 20; ++i)
        idle.push_back (rawConnection (rig.port()));
    EXPECT_EQ (rig.get ("/", rig.cookie()).status, 200);
    // Well before its request time is up.
    EXPECT_TRUE (closedWithin (*idle.front(), 1000)) << "the oldest idle connection gave way";
    EXPECT_FALSE (closedWithin (*idle.back(), 200)) << "the newest stays";
    EXPECT_LE (rig.remote.getServer()->getNumConnections(), limits.maxConnections);

    rig.switches.setBypass (true);
    EXPECT_TRUE (awaitEvent (*page, "switches", [] (auto& s) { return (bool) s["bypass"]; })) << "the open page was kept";
}

TEST (WebRemoteLimits, APageThatStopsReadingIsDroppedAndTheOthersKeepUp)
{
    WebRemoteServer::Options limits;
    // 64 KiB of queued events per stream before that stream is dropped.
    limits.maxQueuedEventBytes = 64 * 1024;
    WebRemoteRig rig (limits);
    for (int i = 0; i < 100; ++i)
        rig.place (i, "A preset with a rather long name " + juce::String (i));

    // A stream whose reader never reads (with a small window): the buffers fill, then the queue.
    const int stuck = ::socket (AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt (stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof (small));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons ((uint16_t) rig.port());
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::connect (stuck, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    const auto request = "GET /events HTTP/1.1\r\nHost: x\r\nCookie: partivox_remote_key=" + rig.key() + "\r\n\r\n";
    // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE.
    ASSERT_EQ (::send (stuck, request.data(), request.size(), MSG_NOSIGNAL), (ssize_t) request.size());
    ASSERT_TRUE (pumpWhile ([&] { return rig.remote.getServer()->getNumStreams() < 1; }, 3000));
    auto reader = rig.openStream();

    // Each slot change sends the whole list (about 6 KB) to every page.
    for (int round = 0; round < 1000 && rig.remote.getServer()->getNumStreams() > 1; ++round)
    {
        rig.place (round % 100, "Renamed " + juce::String (round));
        pumpMessages (5);
        reader->take();
    }
    EXPECT_EQ (rig.remote.getServer()->getNumStreams(), 1) << "the stuck page was dropped";

    rig.place (0, "Last");
    std::optional<EventStream::Event> last;
    pumpWhile (
        [&]
        {
            // Earlier slot events are passed over until one whose first slot is named "Last"
            // arrives.
            last = reader->next ("slots", 0);
            return !(last.has_value() && parseJson (last)["slots"][0]["name"].toString() == "Last");
        },
        3000);
    EXPECT_EQ (parseJson (last)["slots"][0]["name"].toString(), "Last");
    ::close (stuck);
}

TEST (WebRemoteNetns, APeerFromOutsideTheLocalRangesGetsNothing)
{
    // 198.51.100.0/24 is a documentation range: to the server it is the open internet.
    NetnsPair net ({{"10.231.9.1/24", "10.231.9.2/24", "10.231.9.255"}, {"198.51.100.1/24", "198.51.100.2/24", nullptr}});
    ASSERT_TRUE (net.ready) << net.error;

    // The remote listens on every address inside A.
    std::unique_ptr<WebRemoteRig> rig;
    // Built inside A so its listener belongs to A's namespace; it is also destroyed there at the
    // end.
    net.runInA ([&] { rig = std::make_unique<WebRemoteRig> (WebRemoteServer::Options{}, true, juce::String()); });
    ASSERT_TRUE (rig->remote.isRunning());
    const auto key = rig->key();

    HttpAnswer outsider, outsiderStream, neighbour;
    net.runInB (
        [&]
        {
            outsider = httpRequest ("198.51.100.1", rig->port(), "GET", "/?key=" + key);
            outsiderStream = httpRequest ("198.51.100.1", rig->port(), "GET", "/events?key=" + key, {}, {}, 1500);
            neighbour = httpRequest ("10.231.9.1", rig->port(), "GET", "/?key=" + key);
        });
    EXPECT_EQ (outsider.status, 0) << "closed unanswered";
    EXPECT_TRUE (outsider.body.empty());
    EXPECT_EQ (outsiderStream.status, 0);
    EXPECT_EQ (neighbour.status, 303);
    // The refused stream attempt never became a stream on the server.
    EXPECT_EQ (rig->remote.getServer()->getNumStreams(), 0);

    net.runInA ([&] { rig.reset(); });
}
