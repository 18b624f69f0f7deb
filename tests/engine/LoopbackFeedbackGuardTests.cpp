#include "TestSupport.h"
#include "engine/FeedbackWatchingSink.h"
#include "engine/LoopbackFeedbackGuard.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Bytes = std::vector<juce::uint8>;

/** A stand-in for the program around the guard, on a manual clock: what the guard plays
    goes to an "engine" that sends it on port 1 (as many copies as rows share the port, after
    a delay as the analysis time would), and what leaves port 1 comes back to the loopback
    input after a round trip while the port is patched into it. Outside sources send too. */
struct LoopWorld : OutputPortSink
{
    struct Shape
    {
        const char* name;
        int copies;        // sends per played message: above 1 the messages multiply
        int engineDelayMs; // how long the engine holds a message before sending it
        int roundTripMs;   // from the port back to the loopback input
    };

    explicit LoopWorld (Shape s) : shape (s)
    {
        guard.deliver = [this] (const juce::MidiMessage& m)
        {
            played.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
            for (int c = 0; c < shape.copies; ++c)
                engineQueue.emplace (clock.nowMs() + shape.engineDelayMs, played.back());
        };
        guard.onFeedbackFound = [this] { ++feedbackReports; };
        guard.setWatching (true);
    }

    int getNumConnectedPorts() const override { return 32; }
    void sendToPort (int, const juce::uint8* data, int numBytes, SteadyTime) override
    {
        ++sends;
        if (patched)
            inFlight.emplace (clock.nowMs() + shape.roundTripMs, Bytes (data, data + numBytes));
    }

    /** One millisecond: the engine sends what is due, arrivals come in, the guard's timer runs. */
    void step()
    {
        clock.advance (1);
        const auto now = clock.nowMs();
        while (!engineQueue.empty() && engineQueue.begin()->first <= now)
        {
            const auto bytes = engineQueue.begin()->second;
            engineQueue.erase (engineQueue.begin());
            outputs.sendToPort (0, bytes.data(), (int) bytes.size(), clock.toSteadyTime (now));
        }
        while (!inFlight.empty() && inFlight.begin()->first <= now)
        {
            const auto bytes = inFlight.begin()->second;
            inFlight.erase (inFlight.begin());
            arrive (bytes);
        }
        guard.poll();
        maxInFlight = juce::jmax (maxInFlight, inFlight.size() + engineQueue.size());
    }

    void arrive (const Bytes& bytes) { guard.handleArrival (juce::MidiMessage (bytes.data(), (int) bytes.size())); }

    Shape shape;
    ManualEngineClock clock;
    LoopbackFeedbackGuard guard{clock};
    FeedbackWatchingSink outputs{*this, guard};
    bool patched = true;
    std::multimap<double, Bytes> inFlight, engineQueue;
    std::vector<Bytes> played;
    size_t maxInFlight = 0;
    int sends = 0, feedbackReports = 0;
};
} // namespace

TEST (LoopbackFeedbackGuard, APatchedPortIsFoundWithinASecondAndNothingGoesRoundAfter)
{
    const LoopWorld::Shape shapes[] = {
        {"a controller going round, one JACK period each way", 1, 0, 3},
        {"two rows on the patched port: it doubles every round", 2, 0, 3},
        {"through the analysis time, as a note-off goes", 1, 26, 2},
        {"a long round trip, as a large PipeWire quantum gives", 1, 0, 43},
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        LoopWorld world (shape);
        world.arrive ({0xb0, 1, 64}); // the player moves the wheel once
        int ms = 0;
        for (; ms < 1000 && !world.guard.hasTripped(); ++ms)
            world.step();
        EXPECT_TRUE (world.guard.hasTripped());
        EXPECT_LT (ms, 700) << "found with time to spare for the window to switch it off";
        EXPECT_LT (world.maxInFlight, 2000u) << "the test stops the doubling early";
        EXPECT_LE (world.guard.getNumHeld(), 512);

        // Tripped: what still comes round is dropped; nothing more is played or sent.
        const auto played = world.played.size();
        for (int i = 0; i < 500; ++i)
            world.step();
        EXPECT_EQ (world.played.size(), played);
        EXPECT_TRUE (world.inFlight.empty());

        partivox::test::pumpMessages (20);
        EXPECT_EQ (world.feedbackReports, 1) << "told once, on the message thread";

        // Switching the input on again starts afresh.
        world.guard.setWatching (false);
        world.guard.setWatching (true);
        EXPECT_EQ (world.guard.getState(), LoopbackFeedbackGuard::State::watching);
    }
}

TEST (LoopbackFeedbackGuard, ADenseHonestStreamIsNeverCutOff)
{
    struct Stream
    {
        const char* name;
        std::function<Bytes (int)> message;
    };
    juce::Random random (7);
    const Stream streams[] = {
        {"a ramp of controller values",
         [] (int i) {
             return Bytes{0xb0, 1, (juce::uint8) (i % 128)};
         }},
        {"one value over and over",
         [] (int) {
             return Bytes{0xb0, 7, 100};
         }},
        {"random values",
         [&random] (int) {
             return Bytes{0xb0, 74, (juce::uint8) random.nextInt (128)};
         }},
        {"notes and clock",
         [] (int i) {
             return i % 4 == 3 ? Bytes{0xf8} : Bytes{(juce::uint8) (i % 2 == 0 ? 0x90 : 0x80), 60, 90};
         }},
    };
    for (const auto& stream : streams)
    {
        SCOPED_TRACE (stream.name);
        // The program plays what it hears on port 1, which is not patched back.
        LoopWorld world ({"honest", 1, 0, 3});
        world.patched = false;
        std::vector<Bytes> sentBySource;
        std::vector<double> sentAt;
        std::vector<double> playedAt;
        world.guard.deliver = [&world, &playedAt, inner = world.guard.deliver] (const juce::MidiMessage& m)
        {
            playedAt.push_back (world.clock.nowMs());
            inner (m);
        };

        // 3,000 messages a second for ten seconds.
        for (int ms = 0; ms < 10000; ++ms)
        {
            for (int k = 0; k < 3; ++k)
            {
                sentBySource.push_back (stream.message ((int) sentBySource.size()));
                sentAt.push_back (world.clock.nowMs());
                world.arrive (sentBySource.back());
            }
            world.step();
        }
        for (int ms = 0; ms < 300; ++ms)
            world.step();

        EXPECT_FALSE (world.guard.hasTripped());
        ASSERT_EQ (world.played.size(), sentBySource.size()) << "every message played";
        EXPECT_TRUE (world.played == sentBySource) << "in the order sent";
        double longestWait = 0.0;
        for (size_t i = 0; i < sentAt.size(); ++i)
            longestWait = juce::jmax (longestWait, playedAt[i] - sentAt[i]);
        EXPECT_LE (longestWait, 125.0) << "a test holds a message back for a moment at most";
        EXPECT_LE (world.guard.getNumHonestVerdicts(), 5) << "tests back off once a source proved honest";
    }
}

TEST (LoopbackFeedbackGuard, ACircleUnderASparseHonestSourceIsStillFound)
{
    LoopWorld world ({"circle", 1, 0, 3});
    world.arrive ({0xb0, 1, 64});
    int ms = 0;
    for (; ms < 1000 && !world.guard.hasTripped(); ++ms)
    {
        if (ms % 250 == 100)
            world.arrive ({0x90, (juce::uint8) (40 + ms / 250), 80}); // a note now and then from a sequencer
        world.step();
    }
    EXPECT_TRUE (world.guard.hasTripped());
    EXPECT_LT (ms, 1000);
}

TEST (LoopbackFeedbackGuard, WhatTheEngineSendsWhileTheInputIsOffIsNotRemembered)
{
    LoopWorld world ({"off", 1, 0, 3});
    world.guard.setWatching (false);
    for (int i = 0; i < 100; ++i)
        world.outputs.sendToPort (0, Bytes{0xb0, 1, 5}.data(), 3, world.clock.toSteadyTime (world.clock.nowMs()));
    world.guard.setWatching (true);
    world.patched = false;
    // Had those sends been kept, each of these would count as an echo and start a test.
    for (int i = 0; i < 60; ++i)
    {
        world.arrive ({0xb0, 1, 5});
        EXPECT_EQ (world.guard.getState(), LoopbackFeedbackGuard::State::watching);
    }
    EXPECT_EQ (world.played.size(), 60u);
}

TEST (LoopbackFeedbackGuard, AnHonestSourceThatPausesOrRepeatsSlowlyIsNotTakenForACircle)
{
    struct Source
    {
        const char* name;
        int everyMs;      // one message every so many milliseconds (0: three a millisecond)
        bool ramp;        // a ramp of values, else one value over and over
        int pauseEveryMs; // a stall of pauseMs this often (0: none), then what waited comes at once
        int pauseMs;
    };
    const Source sources[] = {
        {"a dense ramp from a sender that stalls now and then", 0, true, 700, 150},
        {"one value, dense, from a sender that stalls", 0, false, 450, 90},
        {"one value fifteen times a second", 67, false, 0, 0},
        {"a slow ramp that stalls", 40, true, 900, 300},
    };
    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.name);
        LoopWorld world ({"honest", 1, 0, 3});
        world.patched = false;
        std::vector<Bytes> sentBySource, waiting;
        for (int ms = 0; ms < 10000; ++ms)
        {
            const int count = source.everyMs == 0 ? 3 : (ms % source.everyMs == 0 ? 1 : 0);
            for (int k = 0; k < count; ++k)
            {
                const auto i = (int) sentBySource.size();
                sentBySource.push_back ({0xb0, 1, (juce::uint8) (source.ramp ? i % 128 : 64)});
                waiting.push_back (sentBySource.back());
            }
            const bool stalled = source.pauseEveryMs > 0 && ms % source.pauseEveryMs < source.pauseMs;
            if (!stalled)
            {
                for (const auto& b : waiting)
                    world.arrive (b);
                waiting.clear();
            }
            world.step();
        }
        for (const auto& b : waiting)
            world.arrive (b);
        for (int ms = 0; ms < 1000; ++ms)
            world.step();

        EXPECT_FALSE (world.guard.hasTripped());
        EXPECT_TRUE (world.played == sentBySource) << "every message played, in order";
    }
}
