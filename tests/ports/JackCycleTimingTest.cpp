/*
 * Tests how JackCycleTiming places a moment on JACK's microsecond clock at the frame one period
 * later. A cycle is given by its first frame's time, the next cycle's first frame's time and its
 * frame count. The expected result is atFrame with a frame number, late, or laterCycle.
 */
#include "ports/JackCycleTiming.h"

#include <gtest/gtest.h>

namespace
{
using Kind = CyclePlacement::Kind;

// Kinds are compared by name so a failure prints readable text.
const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::atFrame:
            return "at frame";
        case Kind::late:
            return "late";
        case Kind::laterCycle:
            return "later cycle";
    }
    return "?";
}

// 64 frames at 48 kHz: 1333 µs from this cycle's first frame to the next one's.
constexpr jack_time_t start = 5000000;
constexpr JackCycleTiming smallCycle { start, start + 1333, 64 };
} // namespace

TEST (JackCycleTiming, AMomentLeavesAtItsFrameOnePeriodLater)
{
    struct Case
    {
        const char* label;
        JackCycleTiming cycle;
        juce::int64 sinceStart; // µs from the cycle's first frame to the event's moment
        Kind kind;
        jack_nframes_t frame;
    };
    // With 1333/64 ≈ 20.83 µs a frame, −667 lands 31.97 frames in, so frame 32. −10 gives 63.5,
    // which rounds to 64, past the last frame. −1343 is 0.48 of a frame before frame 0 and rounds
    // to it; −1344 is 0.53 before and is late.
    const Case cases[] = {
        { "one period before: first frame", smallCycle, -1333, Kind::atFrame, 0 },
        { "half a period before: middle", smallCycle, -667, Kind::atFrame, 32 },
        { "one frame before the start: last frame", smallCycle, -21, Kind::atFrame, 63 },
        { "less than half a frame before: the next cycle's first", smallCycle, -10, Kind::laterCycle, 0 },
        { "at the start: next cycle", smallCycle, 0, Kind::laterCycle, 0 },
        { "after the start: later", smallCycle, 900, Kind::laterCycle, 0 },
        { "half a frame early still rounds to the first frame", smallCycle, -1333 - 10, Kind::atFrame, 0 },
        { "more than half a frame early: its frame has gone", smallCycle, -1333 - 11, Kind::late, 0 },
        { "ten periods ago", smallCycle, -13330, Kind::late, 0 },
        { "a cycle JACK finds longer stretches the frames", { start, start + 1400, 64 }, -700, Kind::atFrame, 32 },
        { "a long period", { start, start + 21333, 1024 }, -21333 + 5000, Kind::atFrame, 240 },
        { "no moment of ours, seconds ahead: not waited for", smallCycle, 2000000, Kind::late, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The offset can be negative, so it is added in signed 64-bit arithmetic.
        const auto placed = c.cycle.placeOnePeriodAfter ((jack_time_t) ((juce::int64) c.cycle.startUsecs + c.sinceStart));
        EXPECT_STREQ (nameOf (placed.kind), nameOf (c.kind));
        if (c.kind == Kind::atFrame)
        {
            EXPECT_EQ (placed.frame, c.frame);
        }
    }
}

TEST (JackCycleTiming, EveryFramesMomentComesBackToThatFrame)
{
    // The moments of received events and the frames of sent ones use one mapping: a frame's
    // moment, sent one period earlier, lands on the same frame.
    for (const auto& cycle :
         { smallCycle, JackCycleTiming { start, start + 21337, 1024 }, JackCycleTiming { start, start + 2903, 128 } })
    {
        SCOPED_TRACE (testing::Message() << cycle.numFrames << " frames");
        EXPECT_EQ (cycle.timeOfFrame (0), cycle.startUsecs);
        // Frame numFrames maps to the next cycle's start, so the frames span the whole period.
        EXPECT_EQ (cycle.timeOfFrame (cycle.numFrames), cycle.nextUsecs);
        const auto length = cycle.nextUsecs - cycle.startUsecs;
        for (jack_nframes_t f = 0; f < cycle.numFrames; ++f)
        {
            // Going back one period from each frame's moment must return that same frame.
            const auto placed = cycle.placeOnePeriodAfter (cycle.timeOfFrame (f) - length);
            ASSERT_EQ (placed.kind, Kind::atFrame) << "frame " << f;
            ASSERT_EQ (placed.frame, f);
        }
    }
}

// Validity needs nextUsecs strictly after startUsecs and at least one frame.
TEST (JackCycleTiming, OnlyACycleWithLengthAndFramesIsValid)
{
    EXPECT_TRUE (smallCycle.isValid());
    EXPECT_FALSE ((JackCycleTiming { start, start, 64 }).isValid());
    EXPECT_FALSE ((JackCycleTiming { start, start - 1, 64 }).isValid());
    EXPECT_FALSE ((JackCycleTiming { start, start + 1333, 0 }).isValid());
    EXPECT_FALSE (JackCycleTiming().isValid());
}
