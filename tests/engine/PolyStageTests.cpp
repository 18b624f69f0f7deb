/*
 * Tests the stage that spreads held notes over voices by pitch, on a manual clock and on the real
 * clock. PolyRig wires PolyStage to a TickScheduler and DelayedMessageQueue and records every
 * output message with its tick relative to the rig's origin. Table-driven scenarios feed note-ons,
 * note-offs and voice-count changes on given ticks and compare the full recorded list. A seeded
 * random test runs two identical rigs in lockstep and checks pitch order, one note per voice, slot
 * contents and on/off balance on every tick. Real-time rigs use the steady clock and the
 * scheduler's own thread to check timing, idle wake-ups and note input from two threads during
 * resets.
 */
#include "timing/DelayedMessageQueue.h"
#include "timing/EngineClock.h"
#include "engine/PolyStage.h"
#include "timing/TickScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <ostream>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Default note-on velocity; the scenario expectations show it as 100 on every note-on that keeps
// its input velocity.
constexpr juce::uint8 playVelocity = 100;
// Velocity of every note-off sent here; offs passed straight through show 64 in the expectations,
// while offs the stage issues on its own show 89.
constexpr juce::uint8 keyUpVelocity = 64;

juce::MidiMessage noteOn (int note, juce::uint8 velocity = playVelocity)
{
    // Everything is sent on channel 1; the recorder masks the channel away anyway.
    return juce::MidiMessage::noteOn (1, note, velocity);
}

juce::MidiMessage noteOff (int note)
{
    return juce::MidiMessage::noteOff (1, note, keyUpVelocity);
}

/** One message the poly stage handed to a row. */
struct Sent
{
    // Milliseconds since PolyRig's origin, or the steady clock's milliseconds in RealTimeRig.
    int64_t tick;
    // status is the status byte masked with 0xf0 (0x90 or 0x80), and row is the matrix row the
    // stage passed to its output.
    int status, note, velocity, row;

    // Needed for EXPECT_EQ on whole vectors of Sent; every field must match.
    bool operator== (const Sent& o) const
    {
        return tick == o.tick && status == o.status && note == o.note && velocity == o.velocity && row == o.row;
    }
};

// gtest uses this to print mismatches; the status is shown in hex, then the stream is switched
// back to decimal so the remaining fields print normally.
std::ostream& operator<< (std::ostream& os, const Sent& s)
{
    return os << "{tick " << s.tick << ", " << std::hex << s.status << std::dec << " note " << s.note << " vel " << s.velocity
              << " row " << s.row << "}";
}

/** The poly stage on a manual clock, wired as the engine wires it: a change of the voice
    count resets it and switches it on for poly counts. Row v (and row v + 8 when asked)
    is on voice v; all humanizer amounts are 0, so the first row of a voice gets each
    note at once and unchanged. */
struct PolyRig
{
    PolyRig (int voices, bool secondRowPerVoice = false, int waitTime = 25, int memoryResetTime = 1000)
    {
        // Both times are set before the voice count is changed further down.
        settings.set (SettingsModel::Value::waitTime, waitTime);
        settings.set (SettingsModel::Value::memoryResetTime, memoryResetTime);
        for (int v = 0; v < MatrixModel::numVoices; ++v)
        {
            // Rows numVoices and up, the second rows, only exist when asked for; the random test
            // skips them when replaying voices.
            matrix.setCell (v, v, true, false);
            if (secondRowPerVoice)
                matrix.setCell (v + MatrixModel::numVoices, v, true, false);
        }

        // The lock matters for the real-time rig pattern, where output can come from the scheduler
        // thread. Ticks are stored relative to origin, so scenario ticks count from the end of the
        // constructor.
        poly.output = [this] (juce::MidiMessage& m, int row) {
            const std::lock_guard<std::mutex> guard (sentLock);
            sent.push_back ({ clock.nowTick() - origin, m.getRawData()[0] & 0xf0, m.getNoteNumber(), m.getVelocity(), row });
        };
        // Installed before setNumActiveVoices below, so that call can reach it; with exactly one
        // voice the stage is switched off.
        matrix.onVoicesChanged = [this] {
            poly.reset();
            poly.setActive (matrix.getNumActiveVoices() != 1);
        };
        matrix.setNumActiveVoices (voices);

        // The reset on entering poly mode opens one analysis window; let it pass.
        step (waitTime + 1);
        // Example: with waitTime 25 the constructor steps 26 ms, so origin is 26 and now() starts
        // at 0.
        origin = clock.nowTick();
    }

    /** Advances the clock one millisecond at a time, running what is due on each tick. */
    void step (int milliseconds = 1)
    {
        // One-millisecond steps let runDue fire each client on its exact due tick rather than late
        // inside a larger jump.
        for (int i = 0; i < milliseconds; ++i)
        {
            clock.advance (1);
            scheduler.runDue();
        }
    }

    int64_t now() const { return clock.nowTick() - origin; }
    // The allocator exposes the state the tests inspect: voice memory, slot notes, held-note count
    // and the next due tick.
    PolyVoiceAllocator& object() { return poly.getAllocator(); }

    ManualEngineClock clock;
    // false here, because step() calls runDue itself; RealTimeRig passes true to use the
    // scheduler's own thread.
    TickScheduler scheduler { clock, false };
    DelayedMessageQueue timer { scheduler };
    SettingsModel settings;
    MatrixModel matrix;
    // Declared after clock, scheduler, timer, settings and matrix, so C++ member order constructs
    // it after everything it is given.
    PolyStage poly { matrix, settings, timer };

    std::mutex sentLock;
    std::vector<Sent> sent;
    // Stays 0 until the constructor's settling window has passed, so ticks recorded during that
    // window are relative to 0.
    int64_t origin = 0;
};

//==============================================================================
enum class Act
{
    on,
    off,
    // Changes the active voice count to the input's value instead of playing a note.
    voices
};

struct Input
{
    // Ticks count from the rig's origin; several inputs on one tick are applied in list order.
    int tick;
    Act act;
    int value;
    // Only the repeated-note scenario overrides it, with 30.
    juce::uint8 velocity = playVelocity;
};

struct Scenario
{
    const char* name;
    int voices;
    int waitTime;
    std::vector<Input> inputs;
    // Last tick run, inclusive.
    int runUntil;
    std::vector<Sent> expected;
};

// Masked status values, as recorded in Sent::status.
constexpr int on = 0x90, off = 0x80;

// Each expected entry is { tick, status, note, velocity, row }. The highest placed note lands on
// row 0 and lower notes on higher rows: with 4 voices, 72 goes to row 0 and 60 to row 3. Rows
// above the number of placed notes stay silent.
const std::vector<Scenario> scenarios = {
    { "a chord is divided by pitch on the tick the analysis time ends",
      4, 25,
      { { 0, Act::on, 60 }, { 5, Act::on, 64 }, { 10, Act::on, 67 }, { 20, Act::on, 72 } },
      60,
      { { 25, on, 60, 100, 3 }, { 25, on, 64, 100, 2 }, { 25, on, 67, 100, 1 }, { 25, on, 72, 100, 0 } } },

    { "the analysis time follows the setting",
      4, 60,
      { { 0, Act::on, 60 }, { 59, Act::on, 64 } },
      100,
      { { 60, on, 60, 100, 3 }, { 60, on, 64, 100, 2 } } },

    { "fewer notes than voices leave the top voice silent",
      4, 25,
      { { 0, Act::on, 60 }, { 0, Act::on, 64 }, { 0, Act::on, 67 } },
      60,
      { { 25, on, 60, 100, 3 }, { 25, on, 64, 100, 2 }, { 25, on, 67, 100, 1 } } },

    { "a new note takes the freed voice between its neighbours",
      3, 25,
      { { 0, Act::on, 60 }, { 0, Act::on, 64 }, { 0, Act::on, 67 }, { 50, Act::off, 64 }, { 55, Act::on, 65 } },
      120,
      { { 25, on, 60, 100, 2 },
        { 25, on, 64, 100, 1 },
        { 25, on, 67, 100, 0 },
        { 50, off, 64, 64, 1 },
        { 75, on, 65, 100, 1 } } },

    { "a lone note goes to the voice that last played nearest to it",
      3, 25,
      { { 0, Act::on, 60 },
        { 0, Act::on, 64 },
        { 0, Act::on, 67 },
        { 50, Act::off, 60 },
        { 50, Act::off, 64 },
        { 50, Act::off, 67 },
        { 100, Act::on, 66 } },
      200,
      { { 25, on, 60, 100, 2 },
        { 25, on, 64, 100, 1 },
        { 25, on, 67, 100, 0 },
        { 50, off, 60, 64, 2 },
        { 50, off, 64, 64, 1 },
        { 50, off, 67, 64, 0 },
        { 125, on, 66, 100, 0 } } },

    { "once the chord is forgotten a lone note takes the lowest voice",
      3, 25,
      { { 0, Act::on, 60 },
        { 0, Act::on, 64 },
        { 0, Act::on, 67 },
        { 50, Act::off, 60 },
        { 50, Act::off, 64 },
        { 50, Act::off, 67 },
        { 1100, Act::on, 66 } },
      1200,
      { { 25, on, 60, 100, 2 },
        { 25, on, 64, 100, 1 },
        { 25, on, 67, 100, 0 },
        { 50, off, 60, 64, 2 },
        { 50, off, 64, 64, 1 },
        { 50, off, 67, 64, 0 },
        { 1125, on, 66, 100, 2 } } },

    { "a note below its upper neighbour releases it and both are placed again in order",
      3, 25,
      { { 0, Act::on, 60 }, { 0, Act::on, 64 }, { 0, Act::on, 67 }, { 50, Act::off, 67 }, { 60, Act::on, 62 } },
      120,
      { { 25, on, 60, 100, 2 },
        { 25, on, 64, 100, 1 },
        { 25, on, 67, 100, 0 },
        { 50, off, 67, 64, 0 },
        { 75, off, 64, 89, 1 },
        { 76, on, 62, 100, 1 },
        { 76, on, 64, 100, 0 } } },

    { "a note past a free voice releases the sounding voice it would overtake",
      4, 25,
      { { 0, Act::on, 60 },
        { 0, Act::on, 64 },
        { 0, Act::on, 67 },
        { 0, Act::on, 72 },
        { 50, Act::off, 60 },
        { 50, Act::off, 64 },
        { 60, Act::on, 70 },
        { 60, Act::on, 71 },
        { 60, Act::on, 74 } },
      120,
      { { 25, on, 60, 100, 3 },
        { 25, on, 64, 100, 2 },
        { 25, on, 67, 100, 1 },
        { 25, on, 72, 100, 0 },
        { 50, off, 60, 64, 3 },
        { 50, off, 64, 64, 2 },
        { 75, off, 67, 89, 1 },
        { 76, on, 67, 100, 3 },
        { 76, on, 70, 100, 2 },
        { 76, on, 71, 100, 1 } } },

    { "a surplus note waits until a voice is released",
      4, 25,
      { { 0, Act::on, 60 },
        { 0, Act::on, 62 },
        { 0, Act::on, 64 },
        { 0, Act::on, 65 },
        { 0, Act::on, 67 },
        { 50, Act::off, 65 } },
      120,
      { { 25, on, 60, 100, 3 },
        { 25, on, 62, 100, 2 },
        { 25, on, 64, 100, 1 },
        { 25, on, 65, 100, 0 },
        { 50, off, 65, 64, 0 },
        { 75, on, 67, 100, 0 } } },

    { "a repeated note-on changes nothing",
      4, 25,
      { { 0, Act::on, 60 }, { 0, Act::on, 64 }, { 10, Act::on, 64, 30 }, { 40, Act::on, 60, 30 } },
      100,
      { { 25, on, 60, 100, 3 }, { 25, on, 64, 100, 2 } } },

    { "changing the voice count ends each note on the voice that played it",
      4, 25,
      { { 0, Act::on, 60 },
        { 0, Act::on, 64 },
        { 0, Act::on, 67 },
        { 0, Act::on, 72 },
        { 30, Act::voices, 2 },
        { 40, Act::off, 60 },
        { 40, Act::off, 72 } },
      100,
      { { 25, on, 60, 100, 3 },
        { 25, on, 64, 100, 2 },
        { 25, on, 67, 100, 1 },
        { 25, on, 72, 100, 0 },
        { 30, off, 60, 89, 3 },
        { 30, off, 64, 89, 2 },
        { 30, off, 67, 89, 1 },
        { 30, off, 72, 89, 0 } } },
};
} // namespace

TEST (PolyMode, Scenarios)
{
    for (const auto& sc : scenarios)
    {
        SCOPED_TRACE (sc.name);
        // A fresh rig for each scenario, with one row per voice and the scenario's own analysis
        // time.
        PolyRig rig (sc.voices, false, sc.waitTime);

        // At t = 0 the clock is not stepped, so tick-0 inputs arrive at the origin. Each later
        // tick is stepped first and its inputs are sent afterwards.
        for (int t = 0; t <= sc.runUntil; ++t)
        {
            if (t > 0)
                rig.step();
            for (const auto& in : sc.inputs)
            {
                if (in.tick != t)
                    continue;
                if (in.act == Act::on)
                    rig.poly.processNote (noteOn (in.value, in.velocity));
                else if (in.act == Act::off)
                    rig.poly.processNote (noteOff (in.value));
                else
                    rig.matrix.setNumActiveVoices (in.value);
            }
        }

        // The whole list is compared, so an extra, missing or reordered message fails the
        // scenario.
        EXPECT_EQ (rig.sent, sc.expected);
    }
}

TEST (PolyMode, ChordMemoryIsForgottenAfterTheResetTimeOfSilence)
{
    constexpr int resetTime = 300;
    PolyRig rig (3, false, 25, resetTime);
    for (auto n : { 60, 64, 67 })
        rig.poly.processNote (noteOn (n));
    // 40 ms is past the 25 ms analysis time, so the chord has been placed.
    rig.step (40);

    // Part of the chord goes silent first: the memory is kept while any voice sounds.
    rig.poly.processNote (noteOff (60));
    rig.poly.processNote (noteOff (64));
    // Twice the reset time passes while 67 still sounds.
    rig.step (2 * resetTime);
    EXPECT_EQ (rig.object().getVoiceMemory(), (std::vector<int> { 60, 64, 67 }));

    rig.poly.processNote (noteOff (67));
    // The first silent tick arms the memory's countdown, which then runs the reset time.
    rig.step (resetTime);
    EXPECT_EQ (rig.object().getVoiceMemory().size(), 3u);
    // The 301st millisecond after the last note-off is the one that clears the memory.
    rig.step (1);
    EXPECT_TRUE (rig.object().getVoiceMemory().empty());
}

TEST (PolyMode, NothingIsDueWhileIdle)
{
    PolyRig rig (4);
    auto& poly = rig.object();
    // Right after construction, with no note held, the allocator asks for no tick at all.
    EXPECT_EQ (poly.nextDueTick(), TickClient::noTick);

    rig.poly.processNote (noteOn (60));
    // One note opens an analysis window lasting the default 25 ms, counted from the moment it
    // arrives.
    EXPECT_EQ (poly.nextDueTick(), rig.clock.nowTick() + 25);
    rig.step (30);
    rig.poly.processNote (noteOff (60));
    // The freed voice opens an analysis window; after it only the memory would be pending,
    // and a single note is no full chord, so nothing is.
    rig.step (30);
    EXPECT_EQ (poly.nextDueTick(), TickClient::noTick);

    for (auto n : { 60, 64, 67, 72 })
        rig.poly.processNote (noteOn (n));
    rig.step (30);
    for (auto n : { 60, 64, 67, 72 })
        rig.poly.processNote (noteOff (n));
    rig.step (30);
    // Four notes fill the four voices, so this chord is kept and still has its forgetting
    // scheduled.
    EXPECT_NE (poly.nextDueTick(), TickClient::noTick) << "the remembered chord is still to be forgotten";
    // 1000 ms is the rig's default memory reset time, so the chord is certainly forgotten here.
    rig.step (1000);
    EXPECT_TRUE (poly.getVoiceMemory().empty());
    EXPECT_EQ (poly.nextDueTick(), TickClient::noTick);

    // One voice switches the stage off through onVoicesChanged, and this must leave nothing due.
    rig.matrix.setNumActiveVoices (1);
    EXPECT_EQ (poly.nextDueTick(), TickClient::noTick);
}

//==============================================================================
namespace
{
/** Keys down, repeats, chords and releases at random moments, with now and then a change
    of the voice count (which resets the allocator, as the engine does). */
struct RandomPlayer
{
    // A fixed seed makes each run repeat exactly.
    explicit RandomPlayer (unsigned seed) : rng (seed) {}

    // Both bounds are inclusive.
    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool chance (double p) { return std::bernoulli_distribution (p) (rng); }

    std::mt19937 rng;
    // Keys currently held; pressing a held key again leaves the set unchanged.
    std::set<int> down;
};
} // namespace

TEST (PolyMode, RandomPlayingKeepsVoicesOrderedAndBalanced)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        RandomPlayer player (seed);
        // The drawn times and voice count are used for both rigs, so they stay identical.
        const auto waitTime = player.pick (10, 100);
        const auto memoryTime = player.pick (100, 1500);
        auto voices = player.pick (2, 8);

        // `driven` runs only when its scheduler finds it due; `stepped` runs the
        // allocator's step on every single millisecond. Both must send the same.
        PolyRig driven (voices, true, waitTime, memoryTime);
        PolyRig stepped (voices, true, waitTime, memoryTime);
        auto tickBoth = [&] {
            driven.step();
            stepped.step();
            // The extra runDueTicks call each millisecond exposes any work the allocator does not
            // report through nextDueTick, because driven would then fall behind stepped.
            stepped.object().runDueTicks (stepped.clock.nowTick());
        };
        auto sendBoth = [&] (const juce::MidiMessage& m) {
            driven.poly.processNote (m);
            stepped.poly.processNote (m);
        };

        // What each voice sounds, replayed from its first row; every note-on is checked
        // against the keys down at the moment it is sent.
        std::array<std::vector<int>, MatrixModel::numVoices> sounding;
        // Index of the first message in driven.sent not yet replayed.
        size_t seen = 0;
        auto absorb = [&] {
            for (; seen < driven.sent.size(); ++seen)
            {
                const auto& s = driven.sent[seen];
                // The lookup below checks held keys at replay time, which only the first rows
                // match.
                if (s.row >= MatrixModel::numVoices)
                    continue; // second rows arrive later through the queue
                auto& v = sounding[(size_t) s.row];
                if (s.status == on)
                {
                    // This runs right after the tick and again after the inputs, so "held" means
                    // held at that point in the loop.
                    ASSERT_TRUE (player.down.count (s.note) == 1) << "sent a note that is not held: " << s;
                    v.push_back (s.note);
                }
                else
                {
                    // Only one occurrence is removed, so a doubled note-on would still show up in
                    // checkVoices.
                    auto it = std::find (v.begin(), v.end(), s.note);
                    ASSERT_TRUE (it != v.end()) << "note-off for a note the voice does not sound: " << s;
                    v.erase (it);
                }
            }
        };

        auto checkVoices = [&] {
            // Starts above every MIDI note; walking up from voice 0, each sounding note must be
            // strictly lower than the one on the voice before.
            int higher = 128;
            std::multiset<int> fromOutput;
            for (int v = 0; v < MatrixModel::numVoices; ++v)
            {
                const auto& notes = sounding[(size_t) v];
                ASSERT_LE (notes.size(), 1u) << "voice " << v << " sounds two notes at tick " << driven.now();
                if (notes.empty())
                    continue;
                ASSERT_LT (notes[0], higher) << "voice " << v << " is out of pitch order at tick " << driven.now();
                higher = notes[0];
                fromOutput.insert (notes[0]);
            }
            std::multiset<int> inSlots;
            for (auto n : driven.object().getSlotNotes())
                if (n >= 0)
                    inSlots.insert (n);
            // Empty slots hold -1 and are left out, so only the notes actually placed must match
            // what the output replay sounds.
            ASSERT_EQ (fromOutput, inSlots) << "at tick " << driven.now();
        };

        // Until this tick no new keys are pressed, giving silent stretches for the chord memory to
        // expire.
        int restUntil = 0;
        for (int t = 0; t < 20000; ++t)
        {
            tickBoth();
            absorb();
            // ASSERT inside a lambda returns only from the lambda, so the test checks for a fatal
            // failure and stops itself.
            if (testing::Test::HasFatalFailure())
                return;

            if (t >= restUntil && player.chance (0.04))
            {
                // A single key, a chord, or a repeat of a key already down.
                const auto count = player.chance (0.3) ? player.pick (2, 6) : 1;
                for (int i = 0; i < count; ++i)
                {
                    // One time in ten, the lowest held key is pressed again as a repeat.
                    const auto n = player.chance (0.1) && ! player.down.empty() ? *player.down.begin() : player.pick (48, 76);
                    player.down.insert (n);
                    sendBoth (noteOn (n, (juce::uint8) player.pick (1, 127)));
                }
            }
            if (! player.down.empty() && player.chance (0.035))
            {
                auto it = player.down.begin();
                // Picks a held key uniformly at random to release.
                std::advance (it, player.pick (0, (int) player.down.size() - 1));
                const auto n = *it;
                player.down.erase (it);
                sendBoth (noteOff (n));
            }
            if (player.chance (0.001))
            {
                // All keys up, then a rest that often ends around the time the chord
                // memory runs out.
                for (auto n : player.down)
                    sendBoth (noteOff (n));
                player.down.clear();
                // The rest lasts up to the memory time plus two analysis windows, so it ends on
                // either side of the chord memory running out.
                restUntil = t + player.pick (1, memoryTime + 2 * waitTime);
            }
            if (player.chance (0.0008))
            {
                voices = player.pick (2, 8);
                driven.matrix.setNumActiveVoices (voices);
                stepped.matrix.setNumActiveVoices (voices);
                // The reset from onVoicesChanged must already have ended every note on the first
                // rows once this replay finishes.
                absorb();
                for (const auto& v : sounding)
                    ASSERT_TRUE (v.empty()) << "a voice still sounds after the voice count changed";
            }

            absorb();
            if (testing::Test::HasFatalFailure())
                return;
            checkVoices();
            if (testing::Test::HasFatalFailure())
                return;
            // Both rigs must agree on memory and slots on every tick, not only in their final
            // output.
            ASSERT_EQ (driven.object().getVoiceMemory(), stepped.object().getVoiceMemory()) << "at tick " << driven.now();
            ASSERT_EQ (driven.object().getSlotNotes(), stepped.object().getSlotNotes()) << "at tick " << driven.now();
        }

        for (auto n : player.down)
            sendBoth (noteOff (n));
        player.down.clear();
        // Runs long enough after releasing everything for the memory to be forgotten and for
        // queued second-row messages to go out.
        for (int t = 0; t < memoryTime + waitTime + 300; ++t)
            tickBoth();
        absorb();

        // Nothing may stay queued for the second rows.
        EXPECT_EQ (driven.timer.getNumQueued(), 0);
        EXPECT_EQ (driven.object().nextDueTick(), TickClient::noTick);
        // Full output, second rows included, must match between the two ways of driving the clock.
        EXPECT_EQ (driven.sent, stepped.sent);

        // Every note-on that reached a row has exactly one note-off on that row.
        std::map<std::pair<int, int>, int> balance;
        for (const auto& s : driven.sent)
            balance[{ s.row, s.note }] += s.status == on ? 1 : -1;
        for (const auto& [key, count] : balance)
            EXPECT_EQ (count, 0) << "row " << key.first << " note " << key.second;
        // Makes sure the random playing actually produced real traffic.
        EXPECT_GT (driven.sent.size(), 200u);
    }
}

//==============================================================================
namespace
{
/** The poly stage on the real clock with the scheduler's own thread. */
struct RealTimeRig
{
    // Keeps the default settings and has no onVoicesChanged handler, so it resets the stage and
    // switches it on directly.
    explicit RealTimeRig (int voices)
    {
        for (int v = 0; v < MatrixModel::numVoices; ++v)
            matrix.setCell (v, v, true, false);
        poly.output = [this] (juce::MidiMessage& m, int row) {
            const std::lock_guard<std::mutex> guard (sentLock);
            // Ticks here are steady-clock milliseconds rather than offsets from an origin.
            sent.push_back ({ (int64_t) clock.nowMs(), m.getRawData()[0] & 0xf0, m.getNoteNumber(), m.getVelocity(), row });
        };
        matrix.setNumActiveVoices (voices);
        poly.reset();
        poly.setActive (true);
    }

    // The destructor body runs before any member is destroyed, so the stage is switched off while
    // the scheduler and queue still exist.
    ~RealTimeRig() { poly.setActive (false); }

    /** Waits until `count` messages arrived or the deadline passed. */
    bool waitForMessages (size_t count, std::chrono::milliseconds deadline)
    {
        // Polls every millisecond; the lock is held only for the size check, so the output
        // callback is never blocked during the sleep.
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end)
        {
            {
                const std::lock_guard<std::mutex> guard (sentLock);
                if (sent.size() >= count)
                    return true;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return false;
    }

    std::vector<Sent> takeSent()
    {
        const std::lock_guard<std::mutex> guard (sentLock);
        // Returns a copy of the vector, taken under the lock.
        return sent;
    }

    SteadyEngineClock clock;
    // true: the scheduler runs its own thread, and nobody calls runDue by hand.
    TickScheduler scheduler { clock, true };
    DelayedMessageQueue timer { scheduler };
    SettingsModel settings;
    MatrixModel matrix;
    PolyStage poly { matrix, settings, timer };
    std::mutex sentLock;
    std::vector<Sent> sent;
};
} // namespace

TEST (PolyModeRealTime, ChordIsDividedAfterTheAnalysisTime)
{
    RealTimeRig rig (4);
    // Past the analysis window that entering poly mode opens.
    std::this_thread::sleep_for (std::chrono::milliseconds (40));

    // The analysis time is measured from just before the chord is sent.
    const auto start = rig.clock.nowMs();
    for (auto n : { 60, 64, 67, 72 })
        rig.poly.processNote (noteOn (n));
    // The two-second deadline only guards against a hang.
    ASSERT_TRUE (rig.waitForMessages (4, std::chrono::seconds (2)));

    const std::map<int, int> expectedVoice { { 60, 3 }, { 64, 2 }, { 67, 1 }, { 72, 0 } };
    const auto waitTime = (double) rig.settings.getWaitTime();
    for (const auto& s : rig.takeSent())
    {
        // The lower bound allows 1 ms for clock granularity; the upper bound allows up to 40 ms of
        // thread scheduling delay.
        EXPECT_GE ((double) s.tick, start + waitTime - 1.0) << s;
        EXPECT_LE ((double) s.tick, start + waitTime + 40.0) << s;
        EXPECT_EQ (s.row, expectedVoice.at (s.note)) << s;
    }
}

TEST (PolyModeRealTime, IdlePolyModeHardlyWakesTheScheduler)
{
    RealTimeRig rig (4);
    // Only wake-ups during the idle sleep are counted.
    const auto before = rig.scheduler.getWakeCount();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    // Fewer than 20 wake-ups in 300 ms of an idle stage.
    EXPECT_LT (rig.scheduler.getWakeCount() - before, 20u);
    EXPECT_EQ (rig.poly.getAllocator().nextDueTick(), TickClient::noTick);
}

//==============================================================================
TEST (PolyModeStress, NotesFromTwoThreadsWhileResetting)
{
    // Two player threads use the ranges 48–59 and 62–73 while this thread resets the stage 50
    // times.
    RealTimeRig rig (4);
    std::atomic<bool> stop { false };

    auto play = [&] (int lowest, unsigned seed) {
        std::mt19937 rng (seed);
        std::uniform_int_distribution<int> noteDist (lowest, lowest + 11);
        std::vector<int> down;
        while (! stop.load())
        {
            const auto n = noteDist (rng);
            // A note not yet held is pressed while fewer than six are down. Otherwise a held note
            // is released. So the else branch always sees a non-empty list, and the modulo below
            // is well defined.
            if (std::find (down.begin(), down.end(), n) == down.end() && down.size() < 6)
            {
                down.push_back (n);
                rig.poly.processNote (noteOn (n));
            }
            else
            {
                // The drawn note only picks which held note gets released.
                const auto victim = down[(size_t) n % down.size()];
                down.erase (std::find (down.begin(), down.end(), victim));
                rig.poly.processNote (noteOff (victim));
            }
            // About 5000 key events per second per thread.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        // Whatever is still held when stopping gets its note-off.
        for (auto n : down)
            rig.poly.processNote (noteOff (n));
    };

    std::thread a (play, 48, 1u);
    std::thread b (play, 62, 2u);
    // Resets at random intervals, some shorter and some longer than the analysis time.
    std::mt19937 rng (3u);
    for (int i = 0; i < 50; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (std::uniform_int_distribution<int> (1, 60) (rng)));
        rig.poly.reset();
    }
    stop = true;
    a.join();
    b.join();
    // A final reset after both threads have joined ends anything still placed.
    rig.poly.reset();

    // Everything that was placed has been released, by a key or by a reset.
    std::map<std::pair<int, int>, int> balance;
    for (const auto& s : rig.takeSent())
        balance[{ s.row, s.note }] += s.status == on ? 1 : -1;
    for (const auto& [key, count] : balance)
        EXPECT_EQ (count, 0) << "row " << key.first << " note " << key.second;
    EXPECT_FALSE (balance.empty());
    // After that reset no note is held, and every slot reads -1, meaning empty.
    EXPECT_EQ (rig.poly.getAllocator().getNumHeldNotes(), 0);
    for (auto n : rig.poly.getAllocator().getSlotNotes())
        EXPECT_EQ (n, -1);
}
