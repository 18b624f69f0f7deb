#include "JackTestClient.h"
#include "JackTestServer.h"

#include "ports/JackMidiInputBackend.h"
#include "ports/JackPortKit.h"
#include "ports/MidiPorts.h"

#include <gtest/gtest.h>

#include <future>
#include <sched.h>
#include <iostream>
#include <mutex>

using partivox::test::JackServerFixture;
using partivox::test::JackTestClient;
using Bytes = std::vector<juce::uint8>;

namespace
{
/** Waits (bounded) until a condition holds; true when it did. */
template <typename Condition>
bool waitUntil (Condition condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

std::vector<Bytes> bytesOf (const std::vector<JackTestClient::Event>& events)
{
    std::vector<Bytes> result;
    for (const auto& e : events)
        result.push_back (e.bytes);
    return result;
}

juce::StringArray expectedOutputNames()
{
    juce::StringArray names;
    for (int p = 0; p < MidiPorts::numOutputPorts; ++p)
        names.add ("Partivox:" + MidiPorts::getOutputPortName (p));
    return names;
}

/** What another client sees of the program: exactly the 32 outputs and the loopback input. */
void expectTheProgramsPorts (const JackTestClient& observer)
{
    auto outputs = observer.getPorts ("^Partivox:", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    outputs.sort (false);
    EXPECT_EQ (outputs, expectedOutputNames());
    EXPECT_EQ (observer.getPorts ("^Partivox:", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput), juce::StringArray ("Partivox:Partivox Loopback"));
}

/** Collects what reaches onLoopbackMessage, and how often the gate was asked. While
    held, the gate keeps the kit's receive thread waiting, as a slow engine would. */
struct LoopbackRecorder
{
    std::atomic<bool> gate { false };
    std::atomic<bool> hold { false };
    std::atomic<int> gateCalls { 0 };
    std::mutex lock;
    std::vector<Bytes> delivered;
    std::vector<double> timeStamps;

    void attachTo (MidiPorts& ports)
    {
        ports.setLoopbackTarget (
            [this] {
                ++gateCalls;
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (30);
                while (hold.load() && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                return gate.load();
            },
            [this] (const juce::MidiMessage& m) {
                const std::lock_guard<std::mutex> guard (lock);
                delivered.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
                timeStamps.push_back (m.getTimeStamp());
            });
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return delivered.size();
    }

    std::vector<Bytes> take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (delivered, {});
    }
};

class JackPorts : public JackServerFixture
{
};

/** A client with one input "in", fed by Port 01 of the program. */
bool listensToPort01 (JackTestClient& sink)
{
    return sink.addInput ("in") == 0 && sink.activate() && sink.connect ("Partivox:Partivox Port 01", sink.fullName ("in"))
           && sink.waitUntilConnected();
}

/** A server with a longer period, so that moments within one are many frames apart. */
class JackPortsAt256Frames : public partivox::test::JackServerFixtureAt<256>
{
};

/** The same, with the program's ports and a client "pvsink" listening to Port 01. */
class JackPortsAt256FramesToASink : public JackPortsAt256Frames
{
protected:
    void SetUp() override
    {
        JackPortsAt256Frames::SetUp();
        if (HasFatalFailure())
            return;
        kit = JackPortKit::open ("Partivox");
        ASSERT_NE (kit, nullptr);
        ports = std::make_unique<MidiPorts> (*kit);
        sink = std::make_unique<JackTestClient> ("pvsink");
        ASSERT_TRUE (listensToPort01 (*sink));
        period = (int) sink->getPeriod();
    }

    void TearDown() override
    {
        sink.reset();
        ports.reset();
        kit.reset();
        JackPortsAt256Frames::TearDown();
    }

    std::unique_ptr<JackPortKit> kit;
    std::unique_ptr<MidiPorts> ports;
    std::unique_ptr<JackTestClient> sink;
    int period = 0;
};

std::chrono::steady_clock::time_point after (std::chrono::steady_clock::time_point t, double frames)
{
    return t + std::chrono::microseconds (std::llround (frames * 1.0e6 / 48000.0));
}

/** Whether an event left at the frame one period after the moment it was meant for (on
    JACK's clock), to the nearest frame, as JACK mapped the cycle it left in. */
testing::AssertionResult leftOnePeriodAfter (const JackTestClient::Event& e, juce::int64 meantForUsecs, int periodFrames)
{
    const auto frameUsecs = (double) e.cycleUsecs / periodFrames;
    const auto error = (double) (e.usecs - e.cycleUsecs - meantForUsecs);
    if (std::abs (error) <= frameUsecs / 2 + 3.0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "left " << error << " us after one period from its moment (a frame is " << frameUsecs << " us)";
}

/** A message timestamp (seconds of the steady clock) on JACK's clock, in microseconds. */
juce::int64 jackTimeOfStamp (double seconds)
{
    return JackTestClient::jackTimeOf (std::chrono::steady_clock::time_point (
        std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (seconds))));
}

/** Gives the client an output "out" connected to the program's loopback input. */
bool feedsTheLoopback (JackTestClient& source)
{
    return source.addOutput ("out") == 0 && source.activate()
           && source.connect (source.fullName ("out"), "Partivox:Partivox Loopback") && source.waitUntilConnected();
}
} // namespace

TEST_F (JackPorts, ThirtyTwoOutputsAndTheLoopbackExistByExactName)
{
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    MidiPorts ports (*kit);
    ASSERT_EQ (ports.getNumConnectedPorts(), 32);
    ASSERT_TRUE (ports.isLoopbackConnected());

    JackTestClient observer ("pvobserver");
    ASSERT_TRUE (observer.isOpen());
    expectTheProgramsPorts (observer);
    EXPECT_TRUE (observer.getPorts ("^Partivox:", JACK_DEFAULT_AUDIO_TYPE, 0).isEmpty());

    // What another program's port listing shows.
    juce::ChildProcess lsp;
    ASSERT_TRUE (lsp.start ("jack_lsp")) << "jack_lsp is missing: install the Debian package jackd2";
    const auto listing = lsp.readAllProcessOutput();
    ASSERT_TRUE (lsp.waitForProcessToFinish (5000));
    ASSERT_EQ (lsp.getExitCode(), 0u) << "jack_lsp failed (Debian package jackd2): " << listing;

    juce::StringArray listed;
    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.startsWith ("Partivox:"))
            listed.add (line);
    listed.sort (false);
    auto expected = expectedOutputNames();
    expected.add ("Partivox:Partivox Loopback");
    expected.sort (false);
    EXPECT_EQ (listed, expected);
}

TEST_F (JackPorts, JackThreadsAreNamedTheProcessOneWokenEveryCycleTheReceiveOneRealTime)
{
    // Thread ids of this process whose name is `name`.
    auto threadsNamed = [] (const juce::String& name) {
        std::vector<juce::String> ids;
        for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*",
                                                                juce::File::findDirectories))
            if (task.getFile().getChildFile ("comm").loadFileAsString().trim() == name)
                ids.push_back (task.getFile().getFileName());
        return ids;
    };
    // How often a thread has gone to sleep and been woken so far.
    auto wakeUpsOf = [] (const juce::String& id) {
        const auto status = juce::File ("/proc/self/task/" + id + "/status").loadFileAsString();
        return status.fromFirstOccurrenceOf ("\nvoluntary_ctxt_switches:", false, false).trim().getLargeIntValue();
    };

    ASSERT_TRUE (threadsNamed (JackPortKit::processThreadName).empty());
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    const auto process = threadsNamed (JackPortKit::processThreadName);
    const auto receive = threadsNamed (JackPortKit::receiveThreadName);
    ASSERT_EQ (process.size(), 1u);
    ASSERT_EQ (receive.size(), 1u);

    // 64 frames at 48 kHz are 750 cycles a second; the receive thread sleeps while nothing
    // arrives.
    const auto processBefore = wakeUpsOf (process[0]), receiveBefore = wakeUpsOf (receive[0]);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_GT (wakeUpsOf (process[0]) - processBefore, 50);
    EXPECT_EQ (wakeUpsOf (receive[0]), receiveBefore);

    // Where the machine grants real-time priority, the receive thread has it, so that what
    // is played in reaches the engine at once even on a loaded machine.
    bool realtimeAllowed = false;
    std::thread ([&] {
        sched_param p {};
        p.sched_priority = 1;
        realtimeAllowed = pthread_setschedparam (pthread_self(), SCHED_FIFO, &p) == 0;
    }).join();
    if (realtimeAllowed)
    {
        sched_param p {};
        EXPECT_EQ (sched_getscheduler ((pid_t) receive[0].getIntValue()), SCHED_FIFO);
        ASSERT_EQ (sched_getparam ((pid_t) receive[0].getIntValue(), &p), 0);
        EXPECT_EQ (p.sched_priority, JackPortKit::receivePriority);
    }

    kit.reset();
    EXPECT_TRUE (threadsNamed (JackPortKit::processThreadName).empty());
    EXPECT_TRUE (threadsNamed (JackPortKit::receiveThreadName).empty());
}

TEST_F (JackPorts, ABurstOnIndexFourLeavesOnPort05InOrder)
{
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    MidiPorts ports (*kit);

    JackTestClient sink ("pvsink");
    ASSERT_EQ (sink.addInput ("port05"), 0);
    ASSERT_EQ (sink.addInput ("port01"), 1);
    ASSERT_TRUE (sink.activate());
    ASSERT_TRUE (sink.connect ("Partivox:Partivox Port 05", sink.fullName ("port05")));
    ASSERT_TRUE (sink.connect ("Partivox:Partivox Port 01", sink.fullName ("port01")));
    ASSERT_TRUE (sink.waitUntilConnected());

    constexpr int burst = 3000;
    std::vector<Bytes> sent;
    for (int i = 0; i < burst; ++i)
    {
        const Bytes m { (juce::uint8) (i % 2 == 0 ? 0x90 : 0x80), (juce::uint8) (i % 128), (juce::uint8) (1 + (i / 128) % 127) };
        sent.push_back (m);
        ports.sendToPort (4, m.data(), (int) m.size(), std::chrono::steady_clock::now());
    }

    const auto received = sink.waitForReceived (0, burst, 10000);
    EXPECT_EQ (bytesOf (received), sent);
    for (size_t i = 1; i < received.size(); ++i)
        ASSERT_LE (received[i - 1].frame, received[i].frame);
    EXPECT_EQ (kit->getNumDroppedSends(), 0u);
    EXPECT_TRUE (sink.takeReceived (1).empty());
}

TEST_F (JackPorts, TwoSendingThreadsEachKeepTheirOrder)
{
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    MidiPorts ports (*kit);

    JackTestClient sink ("pvsink");
    ASSERT_EQ (sink.addInput ("in"), 0);
    ASSERT_TRUE (sink.activate());
    ASSERT_TRUE (sink.connect ("Partivox:Partivox Port 01", sink.fullName ("in")));
    ASSERT_TRUE (sink.waitUntilConnected());

    // As the delayed-message thread and the message thread (all-notes-off) do.
    constexpr int perThread = 2000;
    auto sender = [&ports] (juce::uint8 channel) {
        for (int i = 0; i < perThread; ++i)
        {
            const juce::uint8 m[] = { (juce::uint8) (0xb0 | channel), (juce::uint8) (i % 128), (juce::uint8) ((i / 128) % 128) };
            ports.sendToPort (0, m, 3, std::chrono::steady_clock::now());
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    };
    std::thread a (sender, 0), b (sender, 1);
    a.join();
    b.join();

    const auto received = sink.waitForReceived (0, 2 * perThread, 10000);
    ASSERT_EQ (received.size(), (size_t) (2 * perThread)) << "dropped " << kit->getNumDroppedSends() << " xruns " << sink.getNumXruns() << " lost " << sink.getNumLost();
    int next[2] = { 0, 0 };
    for (const auto& e : received)
    {
        ASSERT_EQ (e.bytes.size(), 3u);
        const auto channel = e.bytes[0] & 0x0f;
        ASSERT_LT (channel, 2);
        const auto i = next[channel]++;
        ASSERT_EQ (e.bytes[1], i % 128);
        ASSERT_EQ (e.bytes[2], (i / 128) % 128);
    }
    EXPECT_EQ (kit->getNumDroppedSends(), 0u);
}

TEST_F (JackPortsAt256FramesToASink, MessagesLeaveOnePeriodAfterTheirMomentsAtIncreasingFrames)
{
    // Five moments a fifth of a period apart, a little ahead so none can be late; then one
    // meant for an earlier moment than the message before it, which must not pass it.
    const auto first = std::chrono::steady_clock::now() + std::chrono::milliseconds (30);
    std::vector<std::chrono::steady_clock::time_point> moments;
    std::vector<Bytes> sent;
    for (int i = 0; i < 5; ++i)
    {
        moments.push_back (after (first, i * period / 5.0));
        sent.push_back ({ 0x90, (juce::uint8) (60 + i), 100 });
        ports->sendToPort (0, sent.back().data(), 3, moments.back());
    }
    sent.push_back ({ 0x80, 60, 0 });
    ports->sendToPort (0, sent.back().data(), 3, moments[2]);

    const auto received = sink->waitForReceived (0, sent.size(), 5000);
    ASSERT_EQ (bytesOf (received), sent);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (testing::Message() << "message " << i);
        EXPECT_TRUE (leftOnePeriodAfter (received[i], JackTestClient::jackTimeOf (moments[i]), period));
        if (i > 0)
        {
            EXPECT_GT (received[i].frame, received[i - 1].frame);
        }
    }
    EXPECT_EQ (received[5].frame, received[4].frame);
    EXPECT_TRUE (std::any_of (received.begin(), received.end(), [] (const auto& e) { return e.offset != 0; }));
}

TEST_F (JackPortsAt256FramesToASink, LateMessagesLeaveFirstInTheNextCycleInOrderAndAreCounted)
{
    // Five whose frames went by long ago, then two on time.
    const auto now = std::chrono::steady_clock::now();
    std::vector<Bytes> sent;
    for (int i = 0; i < 5; ++i)
    {
        sent.push_back ({ 0xb0, (juce::uint8) i, 1 });
        ports->sendToPort (0, sent.back().data(), 3, after (now - std::chrono::milliseconds (100), i));
    }
    std::vector<std::chrono::steady_clock::time_point> onTime { after (now + std::chrono::milliseconds (30), 0),
                                                                after (now + std::chrono::milliseconds (30), period / 2.0) };
    for (int i = 0; i < 2; ++i)
    {
        sent.push_back ({ 0xb0, (juce::uint8) (10 + i), 2 });
        ports->sendToPort (0, sent.back().data(), 3, onTime[(size_t) i]);
    }

    const auto received = sink->waitForReceived (0, sent.size(), 5000);
    ASSERT_EQ (bytesOf (received), sent);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (received[i].offset, 0u) << "late message " << i;
    EXPECT_EQ (kit->getNumLateSends(), 5u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE (leftOnePeriodAfter (received[5 + i], JackTestClient::jackTimeOf (onTime[i]), period)) << "on time " << i;
}

TEST_F (JackPorts, LoopbackReachesTheTargetOnlyWhileTheGateIsOn)
{
    LoopbackRecorder recorder;
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    MidiPorts ports (*kit);
    recorder.attachTo (ports);

    JackTestClient source ("pvsource");
    ASSERT_TRUE (feedsTheLoopback (source));

    struct Step
    {
        bool gate;
        Bytes bytes;
    };
    const Step steps[] = { { false, { 0x90, 60, 100 } }, { true, { 0x95, 61, 101 } }, { false, { 0x80, 61, 0 } },
                           { true, { 0xb0, 1, 64 } } };

    int asked = 0;
    for (const auto& step : steps)
    {
        recorder.gate = step.gate;
        ASSERT_TRUE (source.send (0, step.bytes));
        ++asked;
        ASSERT_TRUE (waitUntil ([&] { return recorder.gateCalls.load() == asked && recorder.count() == (step.gate ? 1u : 0u); }));
        EXPECT_EQ (recorder.take(), step.gate ? std::vector<Bytes> { step.bytes } : std::vector<Bytes> {});
    }
    ports.setLoopbackTarget ({}, {});
}

TEST_F (JackPortsAt256Frames, LoopbackMessagesCarryTheMomentsOfTheirFrames)
{
    LoopbackRecorder recorder;
    recorder.gate = true;
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    MidiPorts ports (*kit);
    recorder.attachTo (ports);
    JackTestClient source ("pvsource");
    ASSERT_TRUE (feedsTheLoopback (source));

    // Three frames of one cycle: they arrive together, but each keeps its own moment.
    const std::vector<Bytes> notes { { 0x90, 60, 1 }, { 0x90, 61, 1 }, { 0x90, 62, 1 } };
    for (size_t i = 0; i < notes.size(); ++i)
        ASSERT_TRUE (source.sendAt (0, notes[i], (juce::uint32) (i * 100)));
    ASSERT_TRUE (waitUntil ([&] { return recorder.count() == notes.size(); }));

    const auto sent = source.takeSent();
    ASSERT_EQ (bytesOf (sent), notes);
    const std::lock_guard<std::mutex> guard (recorder.lock);
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_NEAR ((double) jackTimeOfStamp (recorder.timeStamps[i]), (double) sent[i].usecs, 10.0) << "note " << i;
    ports.setLoopbackTarget ({}, {});
}

TEST_F (JackPorts, HostileLoopbackInputIsCountedAndNeverHarms)
{
    LoopbackRecorder recorder;
    recorder.gate = true;
    recorder.hold = true;
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    MidiPorts ports (*kit);
    recorder.attachTo (ports);

    JackTestClient source ("pvsource");
    ASSERT_TRUE (feedsTheLoopback (source));

    // The first complete message stalls the receive thread in the gate, so that what
    // follows piles up in the kit's receive queue until it overflows.
    std::vector<Bytes> events;
    const Bytes sysex { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
    events.push_back (sysex);
    constexpr int malformed = 70;
    for (int i = 0; i < 50; ++i)
        events.push_back ({ (juce::uint8) (i % 128) });
    for (int i = 0; i < 20; ++i)
        events.push_back ({ 0x40, 0x40 });
    constexpr juce::uint64 tooLargeOrEmpty = 14;
    for (int i = 0; i < 10; ++i)
        events.push_back ({});
    Bytes huge (20000, 0x11);
    huge[0] = 0xf0; // never terminated
    events.push_back (huge);
    for (int i = 0; i < 3; ++i)
    {
        Bytes big ((size_t) JackPortKit::maxEventBytes + 1 + (size_t) i, 0x22);
        big.front() = 0xf0;
        big.back() = 0xf7;
        events.push_back (big);
    }
    // Far more than the receive queue holds.
    const auto flood = 2 * JackPortKit::receiveQueueBytes / MidiByteRing::recordSpace (3);
    for (size_t i = 0; i < flood; ++i)
        events.push_back ({ 0x90, (juce::uint8) (i % 128), (juce::uint8) (1 + i % 127) });

    const auto xrunsBefore = source.getNumXruns();
    for (const auto& e : events)
        ASSERT_TRUE (source.send (0, e));

    size_t sent = 0;
    ASSERT_TRUE (waitUntil ([&] { return (sent += source.takeSent().size()) + source.getNumLost() == events.size(); }, 20000));
    // A few more cycles for the kit to take the last of them.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    recorder.hold = false;

    // Once the queue has room again a marker gets through; everything before it has been
    // handled by then. It is sent again until one arrives, as the first may meet a queue
    // still full.
    const Bytes marker { 0x9f, 127, 127 };
    auto markerArrived = [&] {
        const std::lock_guard<std::mutex> guard (recorder.lock);
        return ! recorder.delivered.empty() && recorder.delivered.back() == marker;
    };
    for (int attempt = 0; attempt < 200 && ! markerArrived(); ++attempt)
    {
        ASSERT_TRUE (source.send (0, marker));
        events.push_back (marker);
        waitUntil (markerArrived, 50);
    }
    ASSERT_TRUE (markerArrived());

    // Every event the kit took from JACK is accounted for, once the receive thread has
    // caught up: delivered, malformed, or dropped (too large, empty, or no room).
    EXPECT_TRUE (waitUntil ([&] {
        return recorder.count() + ports.getNumMalformedLoopbackEvents() + kit->getNumDroppedReceives() == kit->getNumReceivedEvents();
    })) << recorder.count() << " + " << ports.getNumMalformedLoopbackEvents() << " + " << kit->getNumDroppedReceives()
        << " != " << kit->getNumReceivedEvents();

    const auto delivered = recorder.take();
    const auto dropped = kit->getNumDroppedReceives();
    EXPECT_GT (dropped, tooLargeOrEmpty) << "the receive queue never overflowed";

    // And every event sent reached the kit, unless the sender could not even give it to
    // JACK. A cycle the server reports late (an xrun) may lose or repeat a client's events
    // on the way, so this is checked only when none occurred.
    if (source.getNumXruns() == xrunsBefore)
    {
        EXPECT_EQ (delivered.front(), sysex);
        EXPECT_EQ (ports.getNumMalformedLoopbackEvents(), (juce::uint64) malformed);
        EXPECT_GE (dropped + source.getNumLost(), tooLargeOrEmpty);
        EXPECT_EQ (kit->getNumReceivedEvents() + source.getNumLost(), events.size());
    }

    // And the port still works.
    ASSERT_TRUE (source.send (0, { 0x90, 1, 2 }));
    ASSERT_TRUE (waitUntil ([&] { return recorder.count() == 1; }));
    ports.setLoopbackTarget ({}, {});
}

TEST_F (JackPorts, AServerThatDiesDropsSendsAndReleaseStillReturns)
{
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    auto ports = std::make_unique<MidiPorts> (*kit);
    ASSERT_EQ (ports->getNumConnectedPorts(), 32);

    server.crash();
    ASSERT_TRUE (waitUntil ([&] { return ! kit->isServerRunning(); }, 10000)) << "the kit did not notice the server going";

    const auto before = kit->getNumDroppedSends();
    const juce::uint8 note[] = { 0x90, 60, 100 };
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        ports->sendToPort (i % 32, note, 3, std::chrono::steady_clock::now());
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
    EXPECT_EQ (kit->getNumDroppedSends() - before, 1000u);

    JackMidiInputBackend backend (kit.get());
    EXPECT_TRUE (backend.getDeviceNames().isEmpty());

    // Releasing must not hang on the dead server.
    auto released = std::async (std::launch::async, [&] {
        ports.reset();
        kit.reset();
    });
    if (released.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        std::cerr << "releasing the ports hangs after the JACK server died" << std::endl;
        std::abort();
    }
}

TEST_F (JackPorts, AServerThatComesBackGetsEveryPortAgainWithItsCallbacks)
{
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    std::atomic<int> goneCalls { 0 };
    kit->setOnServerGone ([&] { ++goneCalls; });
    std::atomic<int> reports { 0 };
    kit->setForeignSourcesListener ([&] { ++reports; });
    MidiPorts ports (*kit);
    LoopbackRecorder recorder;
    recorder.gate = true;
    recorder.attachTo (ports);
    EXPECT_TRUE (kit->reopen()) << "a kit whose server runs has nothing to reopen";

    server.crash();
    ASSERT_TRUE (waitUntil ([&] { return ! kit->isServerRunning(); }, 10000)) << "the kit did not notice the server going";
    EXPECT_EQ (goneCalls.load(), 1);

    // Nobody there yet: the attempt fails and may be repeated.
    EXPECT_FALSE (kit->reopen());
    EXPECT_FALSE (kit->reopen());
    const juce::uint8 stale[] = { 0x90, 61, 100 };
    ports.sendToPort (4, stale, 3, std::chrono::steady_clock::now());
    EXPECT_EQ (kit->getFullPortName (kit->findPort (MidiPorts::getOutputPortName (4))), juce::String());

    const auto problem = server.restart();
    ASSERT_TRUE (problem.isEmpty()) << problem;
    ASSERT_TRUE (kit->reopen());
    EXPECT_TRUE (kit->isServerRunning());
    EXPECT_EQ (kit->getClientName(), "Partivox");

    {
        JackTestClient observer ("pvobserver");
        ASSERT_TRUE (observer.isOpen());
        expectTheProgramsPorts (observer);
    }

    // Output and loopback work on the new server; what was sent while it was away never leaves.
    // Other programs' ports are told of as before.
    {
    const auto reportsBefore = reports.load();
    JackTestClient sink ("pvsink");
    ASSERT_EQ (sink.addInput ("port05"), 0);
    ASSERT_EQ (sink.addOutput ("out"), 0);
    ASSERT_TRUE (sink.activate());
    EXPECT_TRUE (waitUntil ([&] { return reports.load() > reportsBefore; }));
    EXPECT_TRUE (kit->getForeignMidiSources().contains ("pvsink:out"));
    ASSERT_TRUE (sink.connect (sink.fullName ("out"), "Partivox:Partivox Loopback"));
    ASSERT_TRUE (sink.connect ("Partivox:Partivox Port 05", sink.fullName ("port05")));
    ASSERT_TRUE (sink.waitUntilConnected());
    const juce::uint8 fresh[] = { 0x90, 62, 100 };
    ports.sendToPort (4, fresh, 3, std::chrono::steady_clock::now());
    const auto heard = sink.waitForReceived (0, 1, 5000);
    EXPECT_EQ (bytesOf (heard), (std::vector<Bytes> { { 0x90, 62, 100 } }));
    ASSERT_TRUE (sink.send (0, { 0x90, 63, 90 }));
    ASSERT_TRUE (waitUntil ([&] { return recorder.count() == 1; }));
    EXPECT_EQ (recorder.take(), (std::vector<Bytes> { { 0x90, 63, 90 } }));
    }

    // And it notices the next time as well.
    server.crash();
    ASSERT_TRUE (waitUntil ([&] { return ! kit->isServerRunning(); }, 10000));
    EXPECT_EQ (goneCalls.load(), 2);
    ports.setLoopbackTarget ({}, {});
}

TEST_F (JackPorts, AnotherClientsOutputIsAnInputDeviceUntilItGoes)
{
    auto kit = JackPortKit::open ("Partivox");
    ASSERT_NE (kit, nullptr);
    MidiPorts ports (*kit);
    JackMidiInputBackend backend (kit.get());
    // JACK tells of its changes, so its list is read when told, not polled.
    std::atomic<int> reports { 0 };
    backend.setChangeListener ([&] { ++reports; });

    auto source = std::make_unique<JackTestClient> ("pvkeys");
    ASSERT_EQ (source->addOutput ("midi out"), 0);
    ASSERT_TRUE (source->activate());
    ASSERT_TRUE (waitUntil ([&] { return reports.load() > 0; })) << "a new client's port is reported";

    const auto names = backend.getDeviceNames();
    EXPECT_TRUE (names.contains ("pvkeys:midi out")) << names.joinIntoString (", ");
    for (const auto& name : names)
        EXPECT_FALSE (name.startsWith (kit->getClientName() + ":")) << name;

    struct Recorder : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput* from, const juce::MidiMessage& m) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            sources.push_back (from);
            messages.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
            timeStamps.push_back (m.getTimeStamp());
        }
        std::mutex lock;
        std::vector<juce::MidiInput*> sources;
        std::vector<Bytes> messages;
        std::vector<double> timeStamps;
        size_t count()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return messages.size();
        }
    } recorder;

    EXPECT_EQ (backend.open ("pvkeys:no such port", recorder), nullptr);

    auto input = backend.open ("pvkeys:midi out", recorder);
    ASSERT_NE (input, nullptr);
    ASSERT_TRUE (source->waitUntilConnected());

    // Nothing is delivered before start.
    ASSERT_TRUE (source->send (0, { 0x92, 10, 20 }));
    ASSERT_TRUE (waitUntil ([&] { return kit->getNumReceivedEvents() == 1; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (recorder.count(), 0u);

    input->start();
    source->takeSent();
    const std::vector<Bytes> notes { { 0x91, 64, 90 }, { 0x81, 64, 0 }, { 0x40 }, { 0xe1, 0, 70 } };
    for (const auto& n : notes)
        ASSERT_TRUE (source->send (0, n));
    ASSERT_TRUE (waitUntil ([&] { return recorder.count() >= 3; }));
    {
        const std::lock_guard<std::mutex> guard (recorder.lock);
        // The lone data byte is not a message.
        EXPECT_EQ (recorder.messages, (std::vector<Bytes> { notes[0], notes[1], notes[3] }));
        EXPECT_EQ (recorder.sources, (std::vector<juce::MidiInput*> (3, nullptr)));

        // Each is stamped with the moment of the frame it came at.
        const auto sent = source->takeSent();
        ASSERT_EQ (bytesOf (sent), notes);
        const size_t messageOfSent[] = { 0, 1, 3 };
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR ((double) jackTimeOfStamp (recorder.timeStamps[i]), (double) sent[messageOfSent[i]].usecs, 10.0) << i;
    }

    // A program that stops a while before it closes: its port is told of as going while it
    // is still there, and goes when the program closes, which is told of too. The list is
    // read as the engine reads it, once after each report.
    const auto readAfterReports = [&] (const std::function<void()>& change) {
        const auto before = reports.load();
        change();
        EXPECT_TRUE (waitUntil ([&] { return reports.load() > before; })) << "the change is reported";
        juce::Thread::sleep (50);
        return backend.getDeviceNames();
    };
    readAfterReports ([&] { ASSERT_TRUE (source->deactivate()); });
    EXPECT_FALSE (readAfterReports ([&] { source.reset(); }).contains ("pvkeys:midi out"));
    input.reset();
    EXPECT_EQ (kit->findPort ("Partivox Input 1"), -1);
}
