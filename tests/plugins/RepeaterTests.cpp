/*
 * Tests the Repeater's timing, velocity, controller handling, params and change reporting. Most
 * tests load one into slot (row, 0) of a PluginRig, feed keys to the row and advance the manual
 * clock in ticks, and the expected numbers treat each tick as a millisecond. Settings mirrors the
 * positional param list a preset carries, so each test changes only the fields it needs and
 * loadRepeater applies the whole list through setParams. Outputs are read back from the rig's
 * recorded plugin output, picking the Note Ons of one note or the Note Offs with velocity 114 that
 * end repetitions.
 */
#include "PluginRig.h"
#include "plugins/ParamText.h"
#include "plugins/RepeaterPattern.h"

using namespace partivox::test;

namespace
{
/** A Repeater's settings as a preset carries them. */
struct Settings
{
    // Defaults are 120 bpm, eight steps all on at velocity 0.5, quarter notes, straight, a note
    // length of 0.8 of a step, and velocity taken from the key.
    juce::String bpm = "120";
    std::vector<std::pair<bool, double>> steps = std::vector<std::pair<bool, double>> (8, { true, 0.5 });
    juce::String division = "4", modifier = "0";
    double noteLength = 0.8;
    bool byKey = true, byController = false, stepOutput = false;
    juce::String velocityController = "0", outputController = "0";

    // The order matters because the Repeater reads params by position: BPM, NumSteps, the
    // State/Velocity pair of each step, then the eight trailing fields in this sequence.
    ParamList toParams() const
    {
        ParamList p { { "BPM", bpm }, { "NumSteps", juce::String ((int) steps.size()) } };
        for (size_t i = 0; i < steps.size(); ++i)
        {
            p.emplace_back ("Step_" + juce::String ((int) i) + "_State", steps[i].first ? "1" : "0");
            p.emplace_back ("Step_" + juce::String ((int) i) + "_Velocity", ParamText::format (steps[i].second));
        }
        p.emplace_back ("Division", division);
        p.emplace_back ("DivisionMod", modifier);
        p.emplace_back ("NoteLength", ParamText::format (noteLength));
        p.emplace_back ("VelViaVelButton", byKey ? "1" : "0");
        p.emplace_back ("VelViaCCButton", byController ? "1" : "0");
        p.emplace_back ("CCVelOutButton", stepOutput ? "1" : "0");
        p.emplace_back ("VelViaCCEditor", velocityController);
        p.emplace_back ("CCVelOutEditor", outputController);
        return p;
    }
};

constexpr int row = 0;

// Constructed at tempo 120 and then overwritten from the list. If the list's BPM is refused, the
// previous tempo stays.
RepeaterPattern& loadRepeater (PluginRig& rig, const Settings& settings = {})
{
    auto& r = rig.load (row, 0, std::make_unique<RepeaterPattern> (row, 120, rig.timer));
    r.setParams (settings.toParams());
    return r;
}

using NoteValue = RepeaterSettings::NoteValue;
using Modifier = RepeaterSettings::Modifier;

juce::MidiMessage keyDown (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
// A key release is a Note Off with velocity 0.
juce::MidiMessage keyUp (int note) { return juce::MidiMessage::noteOff (1, note, (juce::uint8) 0); }

/** Note Ons of one note, as ticks. */
std::vector<int64_t> noteOnTicks (const std::vector<PluginOutput>& out, int note)
{
    std::vector<int64_t> ticks;
    for (const auto& o : out)
        if (o.isNoteOn() && o.bytes[1] == note)
            ticks.push_back (o.tick);
    return ticks;
}

/** The Note Offs that end repetitions (velocity 114), as ticks. */
std::vector<int64_t> repetitionEndTicks (const std::vector<PluginOutput>& out, int note)
{
    // Other Note Offs, such as one timed from a key press, are left out.
    std::vector<int64_t> ticks;
    for (const auto& o : out)
        if (o.isNoteOff() && o.bytes[1] == note && o.bytes[2] == 114)
            ticks.push_back (o.tick);
    return ticks;
}
} // namespace

// Worked numbers: at 120 bpm a quarter is 60000/120 = 500 ticks, and 0.8 of it is 400. A sixteenth
// is 125, and as a triplet 125·2/3 ≈ 83.33, with a note of 66.67. At 100 bpm a dotted eighth is
// 300·1.5 = 450, with a note of 360.
TEST (Repeater, StepAndNoteLengthFollowTempoAndNoteValue)
{
    struct Case
    {
        const char* bpm;
        const char* division;
        const char* modifier;
        int step, noteLength;
    };
    const Case cases[] = {
        { "120", "4", "0", 500, 400 },   // quarter notes
        { "120", "16", "3", 83, 66 },    // 1/16 triplets: 83.33 truncated, 66.67 truncated
        { "100", "8", "1.5", 450, 360 }, // dotted eighths
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm, 1/" + c.division + " mod " + c.modifier);
        PluginRig rig;
        Settings s;
        s.bpm = c.bpm;
        s.division = c.division;
        s.modifier = c.modifier;
        loadRepeater (rig, s);

        rig.toRow (row, keyDown (60));
        // Three steps plus a margin. The four Note Ons fall inside, but only three repetition ends
        // do, since the fourth note ends after 3·step + 10.
        rig.advance (3 * c.step + 10);

        const auto out = rig.takePluginOutputs();
        const std::vector<int64_t> expectedOns { 1, 1 + c.step, 1 + 2 * c.step, 1 + 3 * c.step };
        EXPECT_EQ (noteOnTicks (out, 60), expectedOns);
        const std::vector<int64_t> expectedEnds { 1 + c.noteLength, 1 + c.step + c.noteLength, 1 + 2 * c.step + c.noteLength };
        EXPECT_EQ (repetitionEndTicks (out, 60), expectedEnds);
    }
}

// At 500 ticks a step, Note Ons fall at 1, 501, …, 59501: exactly 120, with the next one at 60001,
// outside the span.
TEST (Repeater, SixtySecondsAt120BpmAreExactly120Repetitions)
{
    PluginRig rig;
    loadRepeater (rig);
    rig.toRow (row, keyDown (60));
    rig.advance (60000);
    EXPECT_EQ (noteOnTicks (rig.takePluginOutputs(), 60).size(), 120u);
}

// The off step sends no Note On at 501, but its time still passes and it still ends at 901. The
// third step's end at 1901 lies beyond 1600.
TEST (Repeater, SilentStepsStillAdvanceAndEnd)
{
    PluginRig rig;
    Settings s;
    s.steps = { { true, 0.5 }, { false, 0.5 }, { true, 0.5 } };
    loadRepeater (rig, s);

    rig.toRow (row, keyDown (60));
    rig.advance (1600);

    const auto out = rig.takePluginOutputs();
    EXPECT_EQ (noteOnTicks (out, 60), (std::vector<int64_t> { 1, 1001, 1501 }));
    EXPECT_EQ (repetitionEndTicks (out, 60), (std::vector<int64_t> { 401, 901, 1401 }));
}

TEST (Repeater, VelocityComesFromStepsAndKeyOrController)
{
    {
        SCOPED_TRACE ("key velocity");
        PluginRig rig;
        Settings s;
        s.steps = { { true, 0.5 }, { true, 0.9 } };
        loadRepeater (rig, s);
        rig.toRow (row, keyDown (60, 100));
        rig.advance (1200);
        // Step velocity 0.5 gives the key's own 100, and 0.9 gives 127. The third repetition wraps
        // back to step 0.
        EXPECT_EQ (velocitiesOfNoteOns (rig.takePluginOutputs()), (std::vector<int> { 100, 127, 100 }));
    }
    {
        SCOPED_TRACE ("controller velocity");
        PluginRig rig;
        Settings s;
        s.byKey = false;
        s.byController = true;
        s.velocityController = "1";
        auto& r = loadRepeater (rig, s);
        EXPECT_FALSE (r.getSettings().velocityByKey);
        EXPECT_TRUE (r.getSettings().velocityByController);
        EXPECT_EQ (r.getSettings().velocityController, 1);

        // Controller 1 at 64 arrives before the key, so both repetitions within 700 ticks (at 1
        // and 501) take 64 instead of the key's 10.
        rig.toRow (row, juce::MidiMessage::controllerEvent (1, 1, 64));
        rig.toRow (row, keyDown (60, 10));
        rig.advance (700);
        EXPECT_EQ (velocitiesOfNoteOns (rig.takePluginOutputs()), (std::vector<int> { 64, 64 }));
        // The controller itself passes on to the port.
        const auto sent = rig.outputs.take();
        ASSERT_FALSE (sent.empty());
        EXPECT_EQ (sent.front().bytes, bytesOf (juce::MidiMessage::controllerEvent (1, 1, 64)));
    }
}

TEST (Repeater, SecondKeyJoinsOnTheNextStep)
{
    PluginRig rig;
    Settings s;
    // A note length of 0.1 gives 50-tick notes. Key 64, pressed at tick 200, first sounds on the
    // next step at 501, in step with key 60.
    s.noteLength = 0.1;
    loadRepeater (rig, s);

    rig.toRow (row, keyDown (60));
    rig.advance (200);
    rig.toRow (row, keyDown (64));
    rig.advance (1100);

    const auto out = rig.takePluginOutputs();
    EXPECT_EQ (noteOnTicks (out, 60), (std::vector<int64_t> { 1, 501, 1001 }));
    EXPECT_EQ (noteOnTicks (out, 64), (std::vector<int64_t> { 501, 1001 }));

    // Its first Note Off is timed from the key press (50 ms), before its first Note On.
    std::vector<int64_t> pressEnds;
    for (const auto& o : out)
        if (o.isNoteOff() && o.bytes[1] == 64 && o.bytes[2] != 114)
            pressEnds.push_back (o.tick);
    EXPECT_EQ (pressEnds, (std::vector<int64_t> { 250 }));
}

TEST (Repeater, ReleaseStopsTheNextRepetition)
{
    PluginRig rig;
    loadRepeater (rig);
    rig.toRow (row, keyDown (60));
    rig.advance (700);
    // The release at 700 comes after the Note On at 501, so no repetition follows at 1001.
    rig.toRow (row, keyUp (60));
    rig.advance (1500);

    const auto out = rig.takePluginOutputs();
    EXPECT_EQ (noteOnTicks (out, 60), (std::vector<int64_t> { 1, 501 }));
    // The Note Off already queued still comes.
    EXPECT_EQ (repetitionEndTicks (out, 60), (std::vector<int64_t> { 401, 901 }));
}

// processMessage returns whether a controller goes on to the port. A controller is swallowed only
// when capture and step output are both on with the same number, and then any controller number is
// swallowed. An empty capture number lets it through.
TEST (Repeater, ControllerCaptureAndSwallowing)
{
    struct Case
    {
        const char* name;
        bool byController, stepOutput;
        const char *velocityController, *outputController;
        int controller;
        bool passes;
    };
    const Case cases[] = {
        { "both 7, the captured controller", true, true, "7", "7", 7, false },
        { "both 7, any other controller", true, true, "7", "7", 8, false },
        { "different numbers", true, true, "7", "8", 7, true },
        { "output off", true, false, "7", "7", 7, true },
        { "capture off", false, true, "7", "7", 7, true },
        { "capture number empty", true, true, "", "7", 7, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PluginRig rig;
        Settings s;
        s.byKey = ! c.byController;
        s.byController = c.byController;
        s.stepOutput = c.stepOutput;
        s.velocityController = c.velocityController;
        s.outputController = c.outputController;
        auto& r = loadRepeater (rig, s);
        auto m = juce::MidiMessage::controllerEvent (1, c.controller, 64);
        // Called directly rather than through the row, so only the pass decision is checked.
        EXPECT_EQ (r.processMessage (m), c.passes);
    }
}

TEST (Repeater, StepsEchoedAsController)
{
    PluginRig rig;
    Settings s;
    s.stepOutput = true;
    s.outputController = "20";
    s.steps = { { true, 0.5 }, { true, 0.9 } };
    loadRepeater (rig, s);

    rig.toRow (row, keyDown (60, 100));
    // The release at tick 10 comes before the second step at 501, so exactly three controller
    // messages are expected.
    rig.advance (10);
    rig.toRow (row, keyUp (60));

    std::vector<std::vector<juce::uint8>> controllers;
    for (const auto& o : rig.takePluginOutputs())
        if (o.isController())
            controllers.push_back (o.bytes);
    // At the press (the first repetition's velocity), at the first repetition (the next one's), at the release.
    const std::vector<std::vector<juce::uint8>> expected { { 0xb0, 20, 100 }, { 0xb0, 20, 127 }, { 0xb0, 20, 0 } };
    EXPECT_EQ (controllers, expected);
}

TEST (Repeater, ParamsAreWrittenInOrderWithShortNumbers)
{
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    // A bare Repeater on its own clock and queue, with no matrix.
    RepeaterPattern r (0, 96, timer);
    r.setNumSteps (2);
    // Written back as "0.344129", six significant digits.
    r.setStepVelocity (1, 0.3441289);
    r.setModifier (Modifier::dotted);
    r.setStepOn (0, false);

    const ParamList expected {
        { "BPM", "96" },           { "NumSteps", "2" },         { "Step_0_State", "0" },    { "Step_0_Velocity", "0.5" },
        { "Step_1_State", "1" },   { "Step_1_Velocity", "0.344129" }, { "Division", "4" },  { "DivisionMod", "1.5" },
        { "NoteLength", "0.8" },   { "VelViaVelButton", "1" },  { "VelViaCCButton", "0" },  { "CCVelOutButton", "0" },
        { "VelViaCCEditor", "0" }, { "CCVelOutEditor", "0" },
    };
    EXPECT_EQ (r.getParams(), expected);

    // And read back by position into another Repeater.
    RepeaterPattern other (0, 120, timer);
    // Because params are read by position, the copy matches even though it was constructed at
    // tempo 120.
    other.setParams (r.getParams());
    EXPECT_EQ (other.getParams(), expected);
    EXPECT_EQ (other.getSettings().modifier, Modifier::dotted);
    EXPECT_FALSE (other.getSettings().steps[0].on);
}

TEST (Repeater, ShortOrOddParamListsFallBack)
{
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    RepeaterPattern r (0, 120, timer);

    // The two entries are read by position as tempo 140 and step count 99, which clamps to
    // maxSteps. Fields with no entry fall back to off, quarter, straight and a note length of
    // 0.01.
    r.setParams ({ { "x", "140" }, { "y", "99" } });
    const auto& s = r.getSettings();
    EXPECT_EQ (s.tempo, "140");
    EXPECT_EQ (s.numSteps, RepeaterPattern::maxSteps);
    EXPECT_FALSE (s.steps[0].on);
    EXPECT_FALSE (s.velocityByKey);
    EXPECT_FALSE (s.velocityByController);
    EXPECT_EQ (s.noteValue, NoteValue::quarter);
    EXPECT_EQ (s.modifier, Modifier::straight);
    EXPECT_DOUBLE_EQ (s.noteLength, 0.01);

    // An empty list gives one step and keeps the previous tempo.
    r.setParams ({});
    EXPECT_EQ (r.getSettings().numSteps, 1);
    EXPECT_EQ (r.getSettings().tempo, "140") << "an empty tempo is refused";
}

TEST (Repeater, TempoThatWouldStopTheClockIsRefused)
{
    PluginRig rig;
    auto& r = loadRepeater (rig);
    int reported = 0;
    r.onTempoChanged = [&reported] (int) { ++reported; };

    // Every text is refused by both setTempo and applySharedTempo, leaving 120 and its 500-tick
    // step.
    for (const char* text : { "0", "", "abc", ".5", "0.9", "1000", "1.2.3", "-5" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (r.setTempo (text));
        EXPECT_FALSE (r.applySharedTempo (text));
        EXPECT_EQ (r.getSettings().tempo, "120");
        EXPECT_FLOAT_EQ (r.updateStepLength(), 500.0f);
    }
    EXPECT_EQ (reported, 0) << "nobody hears of a refused tempo";

    EXPECT_TRUE (r.setTempo ("96.5"));
    EXPECT_EQ (reported, 1);
    // 60000 / 96.5 ≈ 621.76 ticks a step.
    EXPECT_NEAR (r.updateStepLength(), 60000.0 / 96.5, 0.01);

    // A running pattern keeps its step when a preset brings no tempo.
    Settings s;
    s.bpm = "";
    // The empty BPM keeps 96.5, so the Note Ons come at 1, 622 and 1243.
    r.setParams (s.toParams());
    rig.toRow (row, keyDown (60));
    rig.advance (1300);
    EXPECT_EQ (noteOnTicks (rig.takePluginOutputs(), 60), (std::vector<int64_t> { 1, 622, 1243 }));
}

TEST (Repeater, ShrinkingTheStepsWhileKeysRepeatKeepsTheStepInside)
{
    PluginRig rig;
    auto& r = loadRepeater (rig);
    rig.toRow (row, keyDown (60));
    rig.advance (2600); // six repetitions: the next step is 6 of 8
    ASSERT_EQ (r.getCurrentStep(), 6);

    // Shrinking to 7 still holds step 6, and shrinking to 3 puts the step back at 0.
    r.setNumSteps (7);
    r.setNumSteps (3);
    EXPECT_LT (r.getCurrentStep(), 3);
    EXPECT_EQ (r.getCurrentStep(), 0);

    // Ten more advances of 250 ticks hold five more Note Ons (3001 to 5001), so 6 + 5 = 11 in all,
    // with the step under 3 throughout.
    for (int i = 0; i < 10; ++i)
    {
        rig.advance (250);
        EXPECT_LT (r.getCurrentStep(), 3);
    }
    EXPECT_EQ (noteOnTicks (rig.takePluginOutputs(), 60).size(), 11u);
}

TEST (Repeater, StepsThatComeBackAreOnAndKeepTheirVelocity)
{
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    RepeaterPattern r (0, 120, timer);
    // Step 5's velocity is set and the step turned off before the count drops to 4. Growing back
    // clamps at maxSteps, step 5 returns switched on with 0.25 kept, and step 20 has the default
    // 0.5.
    r.setStepVelocity (5, 0.25);
    r.setStepOn (5, false);
    r.setNumSteps (4);
    r.setNumSteps (40);

    const auto& s = r.getSettings();
    EXPECT_EQ (s.numSteps, RepeaterPattern::maxSteps);
    EXPECT_TRUE (s.steps[5].on);
    EXPECT_DOUBLE_EQ (s.steps[5].velocity, 0.25);
    EXPECT_DOUBLE_EQ (s.steps[20].velocity, 0.5);
}

TEST (Repeater, EveryEditIsReportedButTheSharedTempo)
{
    PluginRig rig;
    auto& r = loadRepeater (rig);
    int changes = 0, heard = 0;
    rig.matrix.onPluginChanged = [&changes] { ++changes; };
    struct Heard : RowPlugin::Listener
    {
        int& count;
        explicit Heard (int& c) : count (c) {}
        void pluginSettingsChanged() override { ++count; }
    } listener (heard);
    r.addListener (&listener);

    // Eight edits reach both the matrix's onPluginChanged and the plugin's listeners: note value,
    // the same modifier twice, both velocity modes, step output, and two clamped counts (33 to 32,
    // 0 to 1). setVelocityMode(true) clears velocityByKey, and false clears velocityByController.
    r.setNoteValue (NoteValue::sixteenth);
    r.setModifier (Modifier::triplets);
    r.setModifier (Modifier::triplets); // the same again is still an edit
    EXPECT_NEAR (r.updateStepLength(), 83.333f, 0.001f);
    r.setVelocityMode (true);
    EXPECT_FALSE (r.getSettings().velocityByKey);
    r.setVelocityMode (false);
    EXPECT_FALSE (r.getSettings().velocityByController);
    r.setStepOutput (true);
    r.setNumSteps (33);
    EXPECT_EQ (r.getSettings().numSteps, 32);
    r.setNumSteps (0);
    EXPECT_EQ (r.getSettings().numSteps, 1);
    EXPECT_EQ (changes, 8);
    EXPECT_EQ (heard, 8);

    // Another Repeater's tempo reaches this one: shown, not reported as its own edit.
    EXPECT_TRUE (r.applySharedTempo ("100"));
    EXPECT_EQ (r.getSettings().tempo, "100");
    EXPECT_EQ (changes, 8);
    EXPECT_EQ (heard, 9);
    r.removeListener (&listener);
}

TEST (Repeater, RemovingItMidNoteEndsTheNote)
{
    PluginRig rig;
    loadRepeater (rig);
    rig.toRow (row, keyDown (60));
    rig.advance (100);
    // Discards the outputs so far, so only what the removal sends is checked.
    rig.takePluginOutputs();

    // Removing the Repeater while key 60 sounds sends exactly one Note Off for 60 at once, and its
    // queued repetitions never fire.
    PluginInstaller::load (rig.matrix, row, 0, nullptr);
    const auto out = rig.takePluginOutputs();
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].isNoteOff());
    EXPECT_EQ (out[0].bytes[1], 60);

    // What it had queued is dropped, and nothing else comes.
    rig.advance (1000);
    EXPECT_TRUE (rig.takePluginOutputs().empty());
}
