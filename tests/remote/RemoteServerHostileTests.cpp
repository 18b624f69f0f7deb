/*
 * Drives a RemoteRig's server over real loopback sockets with broken framing, a half-sent frame,
 * the tree bytes from hostileTrees, a thousand connections with the wrong magic word, and ten
 * thousand random or mutated frames. Client work that blocks runs on a worker thread through
 * runBesideTheMessageLoop, while the test thread pumps the message loop so the host keeps running.
 * Baseline records descriptors, threads and resident memory after one ordinary visit, and
 * expectRecovered checks that they come back and that a new client is still served quickly.
 */
#include "HostileBytes.h"
#include "RemoteRig.h"
#include "remote/RemoteTrees.h"
#include "remote/SocketCalls.h"

#include <atomic>
#include <cmath>
#include <random>
#include <sys/socket.h>
#include <thread>

using namespace partivox::test;

namespace
{
// Wraps arbitrary bytes in a valid header, whereas frameTree serializes a tree first, so any body
// can be sent well framed.
juce::MemoryBlock framed (const juce::MemoryBlock& body)
{
    return RemoteFraming::frame (body.getData(), body.getSize());
}

/** Reads and drops whatever the host sent, counting it; false once the host has closed. */
bool drain (int handle, size_t* received = nullptr)
{
    // Reads in 64 KiB steps and keeps reading until receiveSome reports nothingYet. Every other
    // result except closed is a byte count and is added to received.
    char buffer[65536];
    for (;;)
    {
        const auto n = SocketCalls::receiveSome (handle, buffer, sizeof (buffer));
        if (n == SocketCalls::nothingYet)
            return true;
        if (n == SocketCalls::closed)
            return false;
        if (received != nullptr)
            *received += (size_t) n;
    }
}

/** Waits for the host to close a socket, reading past anything it sends first. */
bool closedWithin (int handle, int timeoutMs)
{
    // Waits in 20 ms steps until the deadline. drain discards whatever the host sent before
    // closing, and its false result marks the close.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        SocketCalls::waitForReading (handle, 20);
        if (! drain (handle))
            return true;
    }
    return false;
}

/** Runs `work` on a thread of its own while this (the message) thread keeps the host going. */
void runBesideTheMessageLoop (const std::function<void (const std::atomic<bool>& stop)>& work, int timeoutMs)
{
    // stop lets work quit once the time is up, and done is set only after work returns.
    std::atomic<bool> done{ false }, stop{ false };
    std::thread worker ([&] {
        work (stop);
        done = true;
    });
    const auto finished = pumpUntil ([&] { return done.load(); }, timeoutMs);
    // stop is set before the join, so a worker still running after the timeout can end and the
    // join does not hang.
    stop = true;
    worker.join();
    EXPECT_TRUE (finished) << "the client side did not finish in time";
}

/** What the process held before an attack, and the check that it is all given back. */
struct Baseline
{
    explicit Baseline (RemoteRig& r)
        : rig (r)
    {
        // One ordinary visit first, so that everything made once and kept is made.
        {
            PumpingClient warmUp;
            EXPECT_TRUE (rig.connect (warmUp));
            warmUp.receiveGreeting();
            warmUp.repliesBeforePing();
        }
        // Waits for the server to see the warm-up client go. pumpUntil with a condition that is
        // never true then pumps for a flat 200 ms, so late cleanup runs before the counts are
        // taken.
        pumpUntil ([&] { return ! rig.server.isClientConnected(); }, 3000);
        pumpUntil ([] { return false; }, 200);

        fds = ProcessCounts::fileDescriptors();
        threads = ProcessCounts::threads();
        memory = ProcessCounts::residentBytes();
    }

    void expectRecovered()
    {
        // Descriptors and threads must return to exactly their recorded counts within 5 s. Memory
        // only has to stay within 20L << 20 = 20,971,520 bytes of growth.
        const auto back =
            pumpUntil ([&] { return ProcessCounts::fileDescriptors() == fds && ProcessCounts::threads() == threads; }, 5000);
        EXPECT_TRUE (back) << "descriptors " << ProcessCounts::fileDescriptors() << " (were " << fds << "), threads "
                           << ProcessCounts::threads() << " (were " << threads << ")";

        const auto grown = ProcessCounts::residentBytes() - memory;
        EXPECT_LT (grown, 20L << 20) << "resident memory grew by " << grown << " bytes";

        // A new client is served at once.
        PumpingClient client;
        ASSERT_TRUE (rig.connect (client));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The new client must get a greeting whose third tree is the bypass tree and an empty
        // repliesBeforePing result within one second.
        EXPECT_EQ (client.receiveGreeting()[2].getType(), RemoteIds::bypassTree);
        EXPECT_TRUE (client.repliesBeforePing (1000).empty());
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    }

    RemoteRig& rig;
    int fds = 0, threads = 0;
    long memory = 0;
};
} // namespace

TEST (IPCHostile, BrokenFramingClosesTheConnectionAndDeliversNothing)
{
    const auto ping = RemoteFraming::frameTree (RemoteTrees::buildPing());

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    // The wrong-magic case is a plain HTTP request line. The two length cases exceed the cap, and
    // the last case is a ping missing its final byte.
    const Case cases[] = {
        { "wrong magic", juce::MemoryBlock ("GET / HTTP/1.1\r\n\r\n", 18) },
        { "length of 2 GiB", frameHeader (RemoteFraming::magic, 0x80000000u) },
        { "length one over the cap", frameHeader (RemoteFraming::magic, (juce::uint32) RemoteFraming::maxBodySize + 1) },
        { "truncated ping", juce::MemoryBlock (ping.getData(), ping.getSize() - 1) },
    };

    RemoteRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PumpingClient client;
        ASSERT_TRUE (rig.connect (client));
        client.receiveGreeting();
        ASSERT_TRUE (client.client.sendRaw (c.bytes.getData(), c.bytes.getSize()));
        // No more from this side: a frame cut short stays cut short.
        ::shutdown (client.client.getSocketHandle(), SHUT_WR);

        // Nothing comes back (a delivered ping would be echoed), and the host closes.
        EXPECT_FALSE (client.receive (3000).isValid());
        // A failed receive followed by a dropped connection shows that the host closed the
        // connection rather than simply staying silent.
        EXPECT_FALSE (client.client.isConnected());
    }

    // A new client on the same rig is still served after all four cases, so each failure closed
    // only its own connection.
    PumpingClient after;
    ASSERT_TRUE (rig.connect (after));
    after.receiveGreeting();
    EXPECT_TRUE (after.repliesBeforePing().empty());
}

TEST (IPCHostile, AFrameStalledHalfWayIsDroppedButAQuietConnectionStays)
{
    const int stallMs = 300;
    RemoteRig rig (stallMs);
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    // Quiet between frames for longer than the stall time: still served.
    pumpUntil ([] { return false; }, 3 * stallMs);
    EXPECT_TRUE (client.repliesBeforePing().empty());

    const auto ping = RemoteFraming::frameTree (RemoteTrees::buildPing());
    // Half of the ping frame is sent, and the rest never follows.
    ASSERT_TRUE (client.client.sendRaw (ping.getData(), ping.getSize() / 2));
    const auto start = juce::Time::getMillisecondCounterHiRes();

    EXPECT_FALSE (client.receive (5000).isValid());
    EXPECT_FALSE (client.client.isConnected());
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // At least 240 ms (0.8 × 300) must pass before the close, which shows the drop came from the
    // stall timer and not from reading the half frame itself.
    EXPECT_GE (elapsed, stallMs * 0.8);
    EXPECT_LT (elapsed, 3000.0);
}

TEST (IPCHostile, TreeBytesThatWouldHangOrExhaustTheReaderAreIgnored)
{
    RemoteRig rig;
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    // Each hostile body goes inside a valid frame, so it passes framing and reaches the tree
    // reader. The ping check must finish in under a second, and the connection must still be open
    // after all the cases.
    for (const auto& hostile : hostileTrees())
    {
        SCOPED_TRACE (hostile.name);
        const auto frame = framed (hostile.bytes);
        ASSERT_TRUE (client.client.sendRaw (frame.getData(), frame.getSize()));
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (client.repliesBeforePing (2000).empty());
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    }
    EXPECT_TRUE (client.client.isConnected());
}

TEST (IPCHostile, AThousandWrongMagicConnectionsLeaveNothingBehind)
{
    RemoteRig rig;
    Baseline baseline (rig);
    const auto port = rig.server.getPort();
    std::atomic<int> notClosed{ 0 }, notConnected{ 0 };

    runBesideTheMessageLoop (
        [&] (const std::atomic<bool>& stop) {
            const int batch = 10;
            // 100 rounds of 10 connections makes 1000 in all. Each round opens all its sockets
            // before checking any of them, so up to ten unfinished connections wait on the host at
            // once.
            for (int round = 0; round < 100 && ! stop; ++round)
            {
                std::vector<std::unique_ptr<juce::StreamingSocket>> sockets;
                for (int i = 0; i < batch; ++i)
                {
                    auto s = std::make_unique<juce::StreamingSocket>();
                    if (! s->connect ("127.0.0.1", port, 2000))
                    {
                        ++notConnected;
                        continue;
                    }
                    // Eight bytes are sent, enough for a whole header whose magic word is wrong.
                    SocketCalls::sendAll (s->getRawSocketHandle(), "\x00\x01\x02\x03\x04\x05\x06\x07", 8, 1000);
                    sockets.push_back (std::move (s));
                }
                for (auto& s : sockets)
                    if (! closedWithin (s->getRawSocketHandle(), 5000))
                        ++notClosed;
            }
        },
        120000);

    EXPECT_EQ (notConnected.load(), 0);
    EXPECT_EQ (notClosed.load(), 0);
    baseline.expectRecovered();
}

TEST (IPCHostile, TenThousandRandomFramesAreEachClosedOrIgnored)
{
    RemoteRig rig;
    Baseline baseline (rig);
    const auto port = rig.server.getPort();

    // Real trees to mutate, client and host kinds alike.
    std::vector<juce::MemoryBlock> seeds;
    for (const auto& t : { RemoteTrees::buildPing(), RemoteTrees::buildPresetRequest (42), RemoteTrees::buildPowerRequest (false),
                           RemoteTrees::buildBypassRequest (true), RemoteTrees::buildVisiblePageRequest (3),
                           RemoteTrees::buildSelectionTree (1, 2), RemoteTrees::buildPerformSyncTree (rig.slots) })
        seeds.push_back (RemoteFraming::writeTree (t));

    std::atomic<int> sent{ 0 }, reconnects{ 0 };
    std::atomic<size_t> answered{ 0 };
    // The size of the greeting that one connection receives. answered must exceed it, and
    // reconnects must be 1, so bytes beyond it can only be replies to mutated frames.
    const auto greetingBytes = RemoteFraming::frameTree (RemoteTrees::buildPerformSyncTree (rig.slots)).getSize() +
                               2 * RemoteFraming::frameTree (RemoteTrees::buildPowerTree (true)).getSize();

    runBesideTheMessageLoop (
        [&] (const std::atomic<bool>& stop) {
            // A fixed seed produces the same frames on every run, so a failure can be repeated.
            // below(n) returns a value from 0 to n - 1, and treats 0 as 1 so an empty body gives 0
            // instead of a modulo by zero.
            std::mt19937_64 random (20240611);
            auto below = [&] (size_t n) { return (size_t) (random() % (n == 0 ? 1 : n)); };
            juce::StreamingSocket socket;
            size_t received = 0;

            for (int i = 0; i < 10000 && ! stop; ++i)
            {
                juce::MemoryBlock body;
                if (i % 2 == 0)
                {
                    // Random bytes, lengths spread evenly over the orders of magnitude below the cap.
                    const auto size = (size_t) std::exp (
                        std::uniform_real_distribution<double> (0.0, std::log ((double) RemoteFraming::maxBodySize)) (random));
                    body.setSize (juce::jmin (size, RemoteFraming::maxBodySize));
                    auto* bytes = static_cast<juce::uint8*> (body.getData());
                    for (size_t k = 0; k < body.getSize(); ++k)
                        bytes[k] = (juce::uint8) random();
                }
                else
                {
                    // A real tree with a few bytes changed, inserted, removed or cut off.
                    body = seeds[below (seeds.size())];
                    const auto edits = 1 + below (8);
                    // One to eight edits are made, stopping early once the body is empty.
                    for (size_t e = 0; e < edits && body.getSize() > 0; ++e)
                    {
                        const auto at = below (body.getSize());
                        switch (below (4))
                        {
                            case 0:
                                static_cast<juce::uint8*> (body.getData())[at] ^= (juce::uint8) (1u << below (8));
                                break;
                            case 1:
                                static_cast<juce::uint8*> (body.getData())[at] = (juce::uint8) random();
                                break;
                            case 2:
                                // Inserts one extra byte, which shifts every later byte by one
                                // position.
                                body.insert ("\xff", 1, at);
                                break;
                            default:
                                // Cuts out one to four bytes starting at the chosen position.
                                body.removeSection (at, 1 + below (4));
                                break;
                        }
                    }
                }

                // The first pass counts as a reconnect, so reconnects equal to 1 means the host
                // never closed a connection during the run.
                if (! socket.isConnected())
                {
                    ++reconnects;
                    // A failed connect ends the worker early, which leaves sent below 10000.
                    if (! socket.connect ("127.0.0.1", port, 2000))
                        return;
                }

                const auto frame = framed (body);
                const auto ok = SocketCalls::sendAll (socket.getRawSocketHandle(), frame.getData(), frame.getSize(), 10000);
                // Replies are read without waiting. A failed send or a close by the host closes
                // this socket, so the next pass reconnects.
                if (! ok || ! drain (socket.getRawSocketHandle(), &received))
                    socket.close();
                ++sent;
            }
            // The last answers, then leave.
            SocketCalls::waitForReading (socket.getRawSocketHandle(), 200);
            drain (socket.getRawSocketHandle(), &received);
            socket.close();
            // received is published only once, after the loop, and the test thread reads it after
            // the join.
            answered = received;
        },
        300000);

    // 10000 means the loop was neither stopped by the timeout nor cut short by a failed connect.
    EXPECT_EQ (sent.load(), 10000);
    // Well-framed frames never cost the connection, and the mutated trees that still read
    // as requests were answered.
    EXPECT_EQ (reconnects.load(), 1);
    EXPECT_GT (answered.load(), greetingBytes);
    // Records the total in the test report so it can be compared between runs.
    RecordProperty ("answeredBytes", (int) answered.load());
    baseline.expectRecovered();
}
