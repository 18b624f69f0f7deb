/*
 * Tests for Transposer: single MIDI messages check that only note keys are shifted, wrapping into
 * 0–127. A rig run checks that a note-off leaves with the transposition current when it is sent. A
 * matrix round trip checks that stepping, saving and loading keep the value. Parameter lists check
 * how the text is read.
 */
#include "PluginRig.h"
#include "plugins/Transposer.h"

using namespace partivox::test;

namespace
{
void setValue (Transposer& t, const juce::String& text)
{
    ParamList params { { "CurrentTransposition", text } };
    t.setParams (params);
}
} // namespace

TEST (Transposer, ShiftsNotesOnlyAndWraps)
{
    struct Case
    {
        const char* name;
        int value;
        juce::MidiMessage in;
        juce::MidiMessage expected;
    };
    // The expected keys wrap modulo 128: 125 + 5 = 130 gives 2, 120 + 12 = 132 gives 4, and 3 − 12
    // = −9 gives 119. The minimum int is a multiple of 128, so 60 stays 60. Controller, pitch-bend
    // and key-pressure messages keep their bytes even with 60 in byte 1.
    const Case cases[] = {
        { "note on", 12, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100) },
        { "note off keeps channel and velocity", 12, juce::MidiMessage::noteOff (5, 60, (juce::uint8) 33),
          juce::MidiMessage::noteOff (5, 72, (juce::uint8) 33) },
        { "note on with velocity 0", 12, juce::MidiMessage (0x90, 60, 0), juce::MidiMessage (0x90, 72, 0) },
        { "wraps above", 5, juce::MidiMessage::noteOn (1, 125, (juce::uint8) 1), juce::MidiMessage::noteOn (1, 2, (juce::uint8) 1) },
        { "wraps 120 + 12", 12, juce::MidiMessage::noteOn (1, 120, (juce::uint8) 1), juce::MidiMessage::noteOn (1, 4, (juce::uint8) 1) },
        { "wraps below", -12, juce::MidiMessage::noteOn (1, 3, (juce::uint8) 1), juce::MidiMessage::noteOn (1, 119, (juce::uint8) 1) },
        { "beyond the int range", std::numeric_limits<int>::min(), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1),
          juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1) },
        { "zero", 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
        { "controller", 12, juce::MidiMessage::controllerEvent (1, 60, 5), juce::MidiMessage::controllerEvent (1, 60, 5) },
        { "pitch bend", 12, juce::MidiMessage::pitchWheel (1, 60), juce::MidiMessage::pitchWheel (1, 60) },
        { "key pressure", 12, juce::MidiMessage::aftertouchChange (1, 60, 9), juce::MidiMessage::aftertouchChange (1, 60, 9) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Transposer t (0);
        setValue (t, juce::String (c.value));
        auto m = c.in;
        // True is expected for every case, shifted or not, and raw bytes are compared, so channel
        // and velocity must survive too.
        EXPECT_TRUE (t.processMessage (m));
        EXPECT_EQ (bytesOf (m), bytesOf (c.expected));
    }
}

TEST (Transposer, HeldNoteIsReleasedWithTheNewValue)
{
    PluginRig rig;
    auto& t = rig.load (0, 0, std::make_unique<Transposer> (0));
    setValue (t, "12");

    // The note-on leaves at 60 + 12 = 72. The value drops to 0 before the note-off, so the
    // note-off is expected at 60, not 72.
    rig.toRow (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    setValue (t, "0");
    rig.toRow (0, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0));
    rig.advance (50);

    const auto sent = rig.outputs.take();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].bytes[1], 72);
    EXPECT_EQ (sent[1].bytes[1], 60);
}

TEST (Transposer, StepsSaveAndLoad)
{
    MatrixModel matrix;

    auto owned = std::make_unique<Transposer> (0);
    auto& t = *owned;
    int changes = 0;
    PluginInstaller::load (matrix, 0, 0, std::move (owned));
    // The callback is set after load, so only the two steps below are counted.
    matrix.onPluginChanged = [&changes] { ++changes; };

    // Each step adds to the current value: 0 − 12 − 12 = −24, with one onPluginChanged per step.
    t.step (-12);
    t.step (-12);
    EXPECT_EQ (t.getSettings().semitones, -24);
    EXPECT_EQ (t.getTransposition(), -24);
    EXPECT_EQ (changes, 2);

    const auto element = PluginInstaller::writeSlot (matrix, 0, 0);
    EXPECT_EQ (element.getChildWithName ("Params")["CurrentTransposition"].toString(), "-24");

    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    PluginInstaller::readSlot (matrix, 1, 0, element, { timer });
    auto* loaded = dynamic_cast<Transposer*> (matrix.getPluginSlot (1, 0).get().get());
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getSettings().semitones, -24);
    EXPECT_EQ (loaded->getTransposition(), -24);

    // Stepping continues from the loaded value: −24 + 1 + 12 = −11.
    loaded->step (1);
    loaded->step (12);
    EXPECT_EQ (loaded->getParams(), (ParamList { { "CurrentTransposition", "-11" } }));
}

TEST (Transposer, LoadsAnythingAsANumber)
{
    // The value is read as a leading integer: "abc" and "-" give 0, "+5x" gives 5, and a number
    // too large for int gives the int maximum. The key is not checked, so "AnyName" still sets 7.
    // An empty list resets to 0.
    const std::pair<ParamList, juce::String> cases[] = {
        { { { "CurrentTransposition", "abc" } }, "0" },
        { { { "CurrentTransposition", "-" } }, "0" },
        { { { "AnyName", "7" } }, "7" },
        { { { "CurrentTransposition", "+5x" } }, "5" },
        { { { "CurrentTransposition", "99999999999999" } }, juce::String (std::numeric_limits<int>::max()) },
        { {}, "0" },
    };
    for (const auto& [params, expected] : cases)
    {
        Transposer t (0);
        // Each case starts from 3, so an expected 0 shows a reset, not an untouched value.
        setValue (t, "3");
        t.setParams (params);
        EXPECT_EQ (t.getParams().front().second, expected);
        EXPECT_EQ (t.getTransposition(), expected.getIntValue());
    }
}
