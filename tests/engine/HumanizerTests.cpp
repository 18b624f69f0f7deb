/*
 * Tests of the humanizer, which fans one message out to a list of rows. The first row gets the
 * message at once; later rows get copies, delayed or varied by the timing, velocity and controller
 * settings. The rig wires a manual clock, a scheduler served by the test and a delayed message
 * queue. It records each output with the tick it left on and its row. advance() then moves time
 * one millisecond at a time, so the tests can check delays as tick numbers.
 */
#include "engine/Humanizer.h"

#include <gtest/gtest.h>

namespace
{
struct HumanizerRig
{
    HumanizerRig() : scheduler (clock, false), timer (scheduler), humanizer (settings, timer, 1234)
    {
        // The tick is read when the humanizer calls the output, so a copy's recorded tick is the
        // millisecond it was released on.
        humanizer.output = [this] (juce::MidiMessage& m, int row) {
            out.push_back ({ clock.nowTick(), row, m });
        };
    }

    // Each millisecond is one clock step followed by one pass over what became due, as the
    // scheduler's thread would do it.
    void advance (int ms)
    {
        for (int i = 0; i < ms; ++i)
        {
            clock.advance (1);
            scheduler.runDue();
        }
    }

    struct Out
    {
        int64_t tick;
        int row;
        juce::MidiMessage message;
    };

    ManualEngineClock clock;
    TickScheduler scheduler;
    DelayedMessageQueue timer;
    SettingsModel settings;
    Humanizer humanizer;
    std::vector<Out> out;
};
} // namespace

TEST (Humanizer, AtZeroEveryRowGetsTheNoteUnchangedOnTheNextTick)
{
    HumanizerRig rig;
    rig.humanizer.sendToRows (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), { 3, 7, 9 });

    // With every amount at zero, later rows still do not leave in the same call: they are released
    // on tick 1.
    ASSERT_EQ (rig.out.size(), 1u); // the first row at once
    EXPECT_EQ (rig.out[0].row, 3);
    rig.advance (1);
    ASSERT_EQ (rig.out.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ (rig.out[i].tick, 1);
        EXPECT_EQ (rig.out[i].message.getVelocity(), 90);
        EXPECT_TRUE (rig.out[i].message.isNoteOn());
    }
    EXPECT_EQ (rig.out[1].row, 7);
    EXPECT_EQ (rig.out[2].row, 9);
}

TEST (Humanizer, NoteOffKeepsTheNoteLengthOnLaterRows)
{
    HumanizerRig rig;
    rig.humanizer.sendToRows (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), { 3, 7, 9 });
    // Ten milliseconds pass so the note-on is released on every row before the note-off is sent.
    rig.advance (10);
    rig.out.clear();

    // A note-on with velocity 0 is a note-off; later rows get a real note-off with velocity >= 1.
    rig.humanizer.sendToRows (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), { 3, 7, 9 });
    ASSERT_EQ (rig.out.size(), 1u);
    // Four more milliseconds bring the clock to tick 14 with only the first row's note-off out;
    // the fifth brings the two later rows' note-offs on tick 15.
    rig.advance (4);
    EXPECT_EQ (rig.out.size(), 1u);
    rig.advance (1);
    ASSERT_EQ (rig.out.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ (rig.out[i].tick, 15);
        // Status 0x80 on channel 1 shows the later rows receive a real note-off, not the note-on
        // with velocity 0 that came in.
        EXPECT_EQ (rig.out[i].message.getRawData()[0], 0x80);
        EXPECT_EQ (rig.out[i].message.getVelocity(), 1);
    }
    EXPECT_EQ (rig.humanizer.getNumPendingNoteDelays(), 0);
}

TEST (Humanizer, NoteOffWithoutRecordedNoteOnWaits255)
{
    HumanizerRig rig;
    // With no note-on recorded for note 64, the later row falls back to a 255 ms delay: nothing at
    // tick 254, its copy at tick 255.
    rig.humanizer.sendToRows (juce::MidiMessage::noteOff (1, 64, (juce::uint8) 64), { 0, 1 });
    rig.advance (254);
    EXPECT_EQ (rig.out.size(), 1u);
    rig.advance (1);
    ASSERT_EQ (rig.out.size(), 2u);
    EXPECT_EQ (rig.out[1].message.getVelocity(), 64);
}

TEST (Humanizer, ControllersGetTheFixedStaggerAndValueOffsets)
{
    HumanizerRig rig;
    rig.settings.set (SettingsModel::Value::ccTiming, 1.0);
    rig.settings.set (SettingsModel::Value::ccValue, 1.0);
    rig.humanizer.sendToRows (juce::MidiMessage::controllerEvent (1, 7, 100), { 0, 1, 2, 3 });
    rig.advance (200);

    // Keyed by row, so the comparison does not depend on the order in which the copies left.
    std::map<int, std::pair<int64_t, int>> byRow;
    for (auto& o : rig.out)
        byRow[o.row] = { o.tick, o.message.getControllerValue() };

    // Row 0 gets the original on tick 0. Each later row gets its own delay and value offset: for
    // example, row 2 on tick 28 with 100 - 5 = 95, and row 3 on tick 167 with 100 + 8 = 108.
    const std::map<int, std::pair<int64_t, int>> expected { { 0, { 0, 100 } }, { 1, { 139, 103 } }, { 2, { 28, 95 } }, { 3, { 167, 108 } } };
    EXPECT_EQ (byRow, expected);
}

TEST (Humanizer, NoteTimingSpreadsLaterRowsOverAQuarterSecond)
{
    HumanizerRig rig;
    rig.settings.set (SettingsModel::Value::noteTiming, 1.0);
    // Rows 0..31 give 31 later copies to spread.
    std::vector<int> rows (32);
    std::iota (rows.begin(), rows.end(), 0);
    rig.humanizer.sendToRows (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), rows);
    rig.advance (260);

    ASSERT_EQ (rig.out.size(), 32u);
    std::set<int64_t> ticks;
    for (size_t i = 1; i < rig.out.size(); ++i)
    {
        // Every later copy leaves between tick 1 and tick 249, within the quarter second.
        EXPECT_GE (rig.out[i].tick, 1);
        EXPECT_LE (rig.out[i].tick, 249);
        EXPECT_EQ (rig.out[i].message.getVelocity(), 100); // velocity amount is 0
        ticks.insert (rig.out[i].tick);
    }
    EXPECT_GT (ticks.size(), 10u); // really spread, not one delay for all
}

TEST (Humanizer, VelocityVariesWithinBoundsAndNoteOnsNeverDropToZero)
{
    HumanizerRig rig;
    rig.settings.set (SettingsModel::Value::noteVelo, 1.0);
    std::vector<int> rows (32);
    std::iota (rows.begin(), rows.end(), 0);
    // A low velocity of 10 means a downward offset could pass zero, so the check below shows
    // note-ons are floored at 1.
    rig.humanizer.sendToRows (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 10), rows);
    rig.advance (2);

    std::set<int> velocities;
    for (auto& o : rig.out)
    {
        EXPECT_TRUE (o.message.isNoteOn());
        EXPECT_GE (o.message.getVelocity(), 1);
        // 0.6 of full scale at the most either way.
        EXPECT_LE (std::abs (o.message.getVelocity() - 10), 77);
        velocities.insert (o.message.getVelocity());
    }
    EXPECT_GT (velocities.size(), 5u);
}

TEST (Humanizer, SustainBankSelectAndPressureReachEveryRowAtOnce)
{
    // Sustain (controller 64), bank select LSB (controller 32) and channel pressure are the three
    // cases that must bypass any stagger or value change.
    const juce::MidiMessage cases[] = { juce::MidiMessage::controllerEvent (1, 64, 127), juce::MidiMessage::controllerEvent (1, 32, 5),
                                        juce::MidiMessage::channelPressureChange (1, 77) };
    for (const auto& m : cases)
    {
        SCOPED_TRACE (m.getDescription());
        HumanizerRig rig;
        rig.settings.set (SettingsModel::Value::ccTiming, 1.0);
        rig.settings.set (SettingsModel::Value::ccValue, 1.0);
        rig.settings.set (SettingsModel::Value::noteTiming, 1.0);
        rig.humanizer.sendToRows (m, { 4, 5, 6 });
        // All three rows are already out during sendToRows itself, on tick 0, with the bytes
        // untouched, even though every timing and value amount is at full.
        ASSERT_EQ (rig.out.size(), 3u);
        for (auto& o : rig.out)
        {
            EXPECT_EQ (o.tick, 0);
            EXPECT_EQ (std::vector<juce::uint8> (o.message.getRawData(), o.message.getRawData() + o.message.getRawDataSize()),
                       std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()));
        }
    }
}

TEST (Humanizer, ExtrasFollowTheMessageOnEveryRow)
{
    HumanizerRig rig;
    const std::vector<juce::MidiMessage> extras { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80) };
    // This overload sends the extras after the message on each row.
    rig.humanizer.sendToRows (juce::MidiMessage::noteOff (1, 60), extras, { 0, 1 });
    rig.advance (300);

    // Four outputs: the note-off and then the extra, on each of the two rows.
    ASSERT_EQ (rig.out.size(), 4u);
    EXPECT_TRUE (rig.out[0].message.isNoteOff());
    EXPECT_EQ (rig.out[1].message.getNoteNumber(), 64);
    EXPECT_EQ (rig.out[0].row, 0);
    EXPECT_EQ (rig.out[1].row, 0);
    // On the later row, the note-off had no recorded note-on (255 ms) and the extra rides with it.
    EXPECT_TRUE (rig.out[2].message.isNoteOff());
    EXPECT_EQ (rig.out[3].message.getNoteNumber(), 64);
    EXPECT_EQ (rig.out[2].tick, 255);
    EXPECT_EQ (rig.out[3].tick, 255);
    EXPECT_EQ (rig.humanizer.getNumPendingNoteDelays(), 1); // the extra note-on waits for its note-off
}

TEST (Humanizer, DestroyedHumanizerLeavesCallbackNotFound)
{
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    SettingsModel settings;
    {
        // The humanizer is destroyed while the copies for rows 1 and 2 still wait in the queue for
        // tick 1.
        Humanizer h (settings, timer, 1);
        h.output = [] (juce::MidiMessage&, int) {};
        h.sendToRows (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), { 0, 1, 2 });
    }
    // The queue reports each lost callback on standard output, so stdout is captured to see one
    // line for each of the two waiting copies.
    testing::internal::CaptureStdout();
    clock.advance (1);
    scheduler.runDue();
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Callback not found error... \nCallback not found error... \n");
}
