/*
 * Drives the Transposer, Repeater and OnLoad editors with simulated clicks, drags and typing
 * through EditorGestures. It then checks both the plugin's settings and the widgets' shown state.
 * Each editor is sized with sizeForHeight first, so its widgets are laid out where the gestures
 * land. Plugins report edits through onChanged or the matrix's onPluginChanged, and counters check
 * that each gesture is reported once. The last cases show that changes made on a plugin directly,
 * by setParams or a shared tempo, appear in an open editor at once.
 */
#include "EditorGestures.h"
#include "PluginRig.h"
#include "plugins/OnLoadEditor.h"
#include "plugins/RepeaterEditor.h"
#include "plugins/TransposerEditor.h"

using namespace partivox::test;

namespace
{
using NoteValue = RepeaterSettings::NoteValue;
using Modifier = RepeaterSettings::Modifier;

/** The size the plugin container gives an editor for a height. */
void sizeForHeight (PluginEditor& editor, int height)
{
    // The width is widthPerHeight times the height, rounded, so the editor keeps the proportions
    // its layout is drawn for.
    editor.setSize (juce::roundToInt (editor.widthPerHeight * (float) height), height);
}

/** Clicks a label open, types into its field and presses return; returns what the field
    held before return. When another test on the same display took the keyboard focus on
    the way (the field then closes early), it tries again. */
juce::String typeInto (EditorGestures& gestures, juce::Label& label, const juce::String& text)
{
    // Up to five tries, with messages pumped between them, so a focus lost on the way costs a
    // retry rather than a failure.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        juce::String typed;
        if (auto* field = gestures.openField (label); field != nullptr && gestures.typeAndReturn (*field, text, &typed))
        {
            EXPECT_EQ (label.getCurrentTextEditor(), nullptr) << "return closes the field";
            return typed;
        }
        pumpMessages (50);
    }
    // After five failed tries the failure is recorded and an empty string is returned, so the
    // calling case carries on.
    ADD_FAILURE() << "the field of \"" << label.getName() << "\" did not keep the keyboard focus";
    return {};
}
} // namespace

TEST (TransposerEditor, ButtonsAndTypingChangeTheValue)
{
    Transposer t (0);
    int changes = 0;
    t.onChanged = [&changes] { ++changes; };
    TransposerEditor editor (t);
    sizeForHeight (editor, 240);
    EditorGestures gestures (editor);

    gestures.click (editor.getStepButton (3)); // -12
    gestures.click (editor.getStepButton (3));
    // Two clicks of -12 give -24. The settings, the live transposition and the label all agree.
    EXPECT_EQ (t.getSettings().semitones, -24);
    EXPECT_EQ (t.getTransposition(), -24);
    EXPECT_EQ (editor.getValueLabel().getText(), "-24");
    gestures.click (editor.getStepButton (0)); // +1
    gestures.click (editor.getStepButton (2)); // +12
    // -24 + 1 + 12 = -11, and each of the four clicks was reported.
    EXPECT_EQ (t.getSettings().semitones, -11);
    EXPECT_EQ (changes, 4);

    // At most three characters of "-1234567890" reach the field.
    EXPECT_EQ (typeInto (gestures, editor.getValueLabel(), "a-1x23"), "-12");
    EXPECT_EQ (t.getSettings().semitones, -12);
    EXPECT_EQ (t.getTransposition(), -12);
    // GE rather than EQ, because typing may report more than one change.
    EXPECT_GE (changes, 5) << "the typed value is reported";

    // Text that is no number is 0.
    typeInto (gestures, editor.getValueLabel(), "-");
    EXPECT_EQ (t.getSettings().semitones, 0);
    EXPECT_EQ (editor.getValueLabel().getText(), "0");

    // A preset shows at once.
    t.setParams ({ { "CurrentTransposition", "7" } });
    // setParams refreshes the open editor without any gesture.
    EXPECT_EQ (editor.getValueLabel().getText(), "7");
}

TEST (RepeaterEditor, ClicksChangeThePattern)
{
    PluginRig rig;
    // Loaded into the rig so that changes are reported through matrix.onPluginChanged and can be
    // counted against clicks.
    auto& r = rig.load (0, 0, std::make_unique<RepeaterPattern> (0, 120, rig.timer));
    int changes = 0, clicks = 0;
    rig.matrix.onPluginChanged = [&changes] { ++changes; };
    RepeaterEditor editor (r);
    sizeForHeight (editor, 520);
    EditorGestures gestures (editor);
    auto clickOn = [&] (juce::Component& c) {
        gestures.click (c);
        ++clicks;
    };

    clickOn (editor.getNoteValueButton (NoteValue::sixteenth));
    clickOn (editor.getModifierButton (Modifier::triplets));
    clickOn (editor.getModifierButton (Modifier::triplets)); // the one that is on stays on
    EXPECT_EQ (r.getSettings().noteValue, NoteValue::sixteenth);
    EXPECT_EQ (r.getSettings().modifier, Modifier::triplets);
    EXPECT_TRUE (editor.getModifierButton (Modifier::triplets).getToggleState());
    EXPECT_FALSE (editor.getNoteValueButton (NoteValue::quarter).getToggleState());
    // The step length in ms: a quarter at 120 BPM is 500, a sixteenth is 125, and triplets take
    // two thirds of that, 83.333.
    EXPECT_NEAR (r.updateStepLength(), 83.333f, 0.001f);

    // Velocity by controller and velocity by key exclude each other: turning one on turns the
    // other off. The controller number field is enabled only while by-controller is on.
    clickOn (editor.getVelocityByControllerButton());
    EXPECT_TRUE (r.getSettings().velocityByController);
    EXPECT_FALSE (r.getSettings().velocityByKey);
    EXPECT_FALSE (editor.getVelocityByKeyButton().getToggleState());
    EXPECT_TRUE (editor.getVelocityControllerLabel().isEnabled());
    clickOn (editor.getVelocityByKeyButton());
    EXPECT_FALSE (r.getSettings().velocityByController);
    EXPECT_FALSE (editor.getVelocityByControllerButton().getToggleState());
    EXPECT_FALSE (editor.getVelocityControllerLabel().isEnabled());

    // Turning step output on enables its controller number field.
    clickOn (editor.getStepOutputButton());
    EXPECT_TRUE (r.getSettings().stepOutput);
    EXPECT_TRUE (editor.getOutputControllerLabel().isEnabled());
    EXPECT_EQ (changes, clicks) << "every click is reported";

    // Step 3 silenced: its bar is disabled, and a drag on it changes nothing.
    clickOn (editor.getStepButton (2));
    EXPECT_FALSE (r.getSettings().steps[2].on);
    EXPECT_FALSE (editor.getStepSlider (2).isEnabled());
    auto& bar = editor.getStepSlider (2);
    gestures.press (bar);
    gestures.drag (bar, { bar.getWidth() / 2.0f, 1.0f });
    gestures.release (bar, juce::Point<float> (bar.getWidth() / 2.0f, 1.0f));
    // The velocity stays at 0.5, its value before the drag, because the disabled bar ignores it.
    EXPECT_DOUBLE_EQ (r.getSettings().steps[2].velocity, 0.5);

    // A drag on step 1's bar raises its velocity.
    auto& first = editor.getStepSlider (0);
    gestures.press (first);
    gestures.drag (first, { first.getWidth() / 2.0f, 1.0f });
    gestures.release (first, juce::Point<float> (first.getWidth() / 2.0f, 1.0f));
    // A drag to 1 pixel below the top sets the velocity near its maximum, and the slider and the
    // setting hold the same value.
    EXPECT_GT (r.getSettings().steps[0].velocity, 0.9);
    EXPECT_DOUBLE_EQ (first.getValue(), r.getSettings().steps[0].velocity);
    EXPECT_GT (changes, clicks) << "a drag reports its changes";

    // Starts one below 32, the most steps the counter reaches here, to show the plus button at its
    // limit.
    r.setNumSteps (31);
    changes = clicks = 0;
    clickOn (editor.getPlusButton());
    EXPECT_EQ (r.getSettings().numSteps, 32);
    EXPECT_EQ (editor.getNumStepWidgets(), 32);
    // At 32 the plus button reads off. The second click leaves 32 steps but is still counted as a
    // change.
    EXPECT_FALSE (editor.getPlusButton().getToggleState());
    clickOn (editor.getPlusButton());
    EXPECT_EQ (r.getSettings().numSteps, 32);
    EXPECT_EQ (changes, clicks) << "a click at the limit is still reported";

    // From 2 steps, two minus clicks stop at 1. Then the minus button reads off, plus reads on,
    // and the step widgets follow the count.
    r.setNumSteps (2);
    changes = clicks = 0;
    clickOn (editor.getMinusButton());
    clickOn (editor.getMinusButton());
    EXPECT_EQ (r.getSettings().numSteps, 1);
    EXPECT_EQ (editor.getNumStepWidgets(), 1);
    EXPECT_FALSE (editor.getMinusButton().getToggleState());
    EXPECT_TRUE (editor.getPlusButton().getToggleState());
    EXPECT_EQ (changes, clicks);
}

TEST (RepeaterEditor, TypedTempoAndControllers)
{
    PluginRig rig;
    auto& r = rig.load (0, 0, std::make_unique<RepeaterPattern> (0, 120, rig.timer));
    // A second Repeater on row 5 shows that an accepted tempo is shared between instances.
    auto& other = rig.load (5, 1, std::make_unique<RepeaterPattern> (5, 120, rig.timer));
    RepeaterEditor editor (r);
    sizeForHeight (editor, 520);
    EditorGestures gestures (editor);

    // A tempo that cannot run is refused and the field shows the tempo again.
    for (const char* text : { "0", ".5", "1.." })
    {
        SCOPED_TRACE (text);
        typeInto (gestures, editor.getTempoLabel(), text);
        // The tempo setting keeps the string "120" after each refusal.
        EXPECT_EQ (r.getSettings().tempo, "120");
        EXPECT_EQ (editor.getTempoLabel().getText(), "120");
    }

    // An accepted one reaches every Repeater.
    typeInto (gestures, editor.getTempoLabel(), "1400");
    // "1400" is stored as "140" because only three characters reach the field.
    EXPECT_EQ (r.getSettings().tempo, "140");
    EXPECT_EQ (other.getSettings().tempo, "140");
    EXPECT_EQ (editor.getTempoLabel().getText(), "140");

    gestures.click (editor.getVelocityByControllerButton());
    // The non-digit character is dropped, so "7x" stores controller 7.
    typeInto (gestures, editor.getVelocityControllerLabel(), "7x");
    EXPECT_EQ (r.getSettings().velocityController, 7);
    gestures.click (editor.getStepOutputButton());
    // An empty field clears the output controller instead of storing 0.
    typeInto (gestures, editor.getOutputControllerLabel(), "");
    EXPECT_FALSE (r.getSettings().outputController.has_value());
    typeInto (gestures, editor.getOutputControllerLabel(), "20");
    EXPECT_EQ (r.getSettings().outputController, 20);
}

TEST (RepeaterEditor, ChangesFromElsewhereShowAtOnce)
{
    // The plugin here is outside any rig, on its own clock and queue.
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    RepeaterPattern r (0, 120, timer);
    RepeaterEditor editor (r);
    sizeForHeight (editor, 520);

    // Values after the two named ones apply by position. The asserts show part of the mapping:
    // step 0 on at 0.2, step 1 off at 0.7, step 2 on at 0.9, then eighth, dotted and note length
    // 0.3, with velocity controller 5 and output controller 9 at the end.
    ParamList preset { { "BPM", "90" }, { "NumSteps", "3" } };
    for (const char* v : { "1", "0.2", "0", "0.7", "1", "0.9", "8", "1.5", "0.3", "0", "1", "1", "5", "9" })
        preset.emplace_back ("x", v);
    r.setParams (preset);

    EXPECT_EQ (editor.getTempoLabel().getText(), "90");
    ASSERT_EQ (editor.getNumStepWidgets(), 3);
    EXPECT_TRUE (editor.getStepButton (0).getToggleState());
    EXPECT_FALSE (editor.getStepButton (1).getToggleState());
    EXPECT_FALSE (editor.getStepSlider (1).isEnabled());
    EXPECT_DOUBLE_EQ (editor.getStepSlider (2).getValue(), 0.9);
    EXPECT_TRUE (editor.getNoteValueButton (NoteValue::eighth).getToggleState());
    EXPECT_TRUE (editor.getModifierButton (Modifier::dotted).getToggleState());
    EXPECT_DOUBLE_EQ (editor.getNoteLengthSlider().getValue(), 0.3);
    EXPECT_TRUE (editor.getVelocityByControllerButton().getToggleState());
    EXPECT_EQ (editor.getVelocityControllerLabel().getText(), "5");
    EXPECT_EQ (editor.getOutputControllerLabel().getText(), "9");
    EXPECT_TRUE (editor.getOutputControllerLabel().isEnabled());

    // applySharedTempo returns true for an accepted tempo, and the label follows it.
    EXPECT_TRUE (r.applySharedTempo ("133"));
    EXPECT_EQ (editor.getTempoLabel().getText(), "133");
}

TEST (OnLoadEditor, RowGesturesChangeTheTrigger)
{
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    OnLoadTrigger t (0, timer);
    int changes = 0;
    t.onChanged = [&changes] { ++changes; };
    OnLoadEditor editor (t);
    sizeForHeight (editor, 440);
    EditorGestures gestures (editor);

    auto& row = editor.getRow (0);
    // The row's widgets stay disabled until the row is enabled.
    EXPECT_FALSE (row.getNoteBox().isEnabled()) << "a row starts off";
    gestures.click (row.getEnableButton());
    EXPECT_TRUE (t.getSettings().rows[0].enabled);
    EXPECT_TRUE (row.getNoteBox().isEnabled());
    EXPECT_TRUE (row.getNameLabel().isEnabled());

    // Choices from the boxes' lists, as their menus deliver them.
    row.getNoteBox().setSelectedItemIndex (48, juce::sendNotificationSync);
    row.getValueBox().setSelectedItemIndex (99, juce::sendNotificationSync);
    EXPECT_EQ (t.getSettings().rows[0].noteIndex, 48);
    EXPECT_EQ (t.getSettings().rows[0].valueIndex, 99);
    // Note index 48 shows as "C3", the name noteName gives for note 60.
    EXPECT_EQ (row.getNoteBox().getText(), "C3");

    // Switching to CC keeps the index: note C3 becomes controller 49, and back.
    gestures.click (row.getControllerSwitch());
    EXPECT_TRUE (t.getSettings().rows[0].controllerMode);
    EXPECT_FALSE (row.getNoteSwitch().getToggleState());
    // In controller mode the box shows the controller number, which is the index plus one, so 48
    // reads "49".
    EXPECT_EQ (row.getNoteBox().getText(), "49");
    gestures.click (row.getNoteSwitch());
    EXPECT_EQ (row.getNoteBox().getText(), "C3");
    gestures.click (row.getNoteSwitch());
    EXPECT_TRUE (row.getNoteSwitch().getToggleState()) << "the switch that is on stays on";
    EXPECT_FALSE (t.getSettings().rows[0].controllerMode);

    // The six gestures are: enable, note choice, value choice, the controller switch, and two
    // note-switch clicks. The click on a switch that is already on is counted too.
    EXPECT_EQ (changes, 6) << "each gesture is reported once";
    typeInto (gestures, row.getNameLabel(), "Legato");
    EXPECT_EQ (t.getSettings().rows[0].name, "Legato");
    EXPECT_GE (changes, 7);

    // A preset shows at once: row 3 in CC mode with no controller chosen.
    ParamList preset;
    // Four rows of five values in row order. Row 3 is enabled in CC mode with note -1, and every
    // row gets value index 3 and the name "n".
    for (int i = 0; i < 4; ++i)
        for (const char* v : { i == 3 ? "1" : "0", i == 3 ? "1" : "0", i == 3 ? "-1" : "0", "3", "n" })
            preset.emplace_back ("x", v);
    t.setParams (preset);
    auto& row3 = editor.getRow (3);
    EXPECT_TRUE (row3.getControllerSwitch().getToggleState());
    EXPECT_EQ (row3.getNoteBox().getSelectedItemIndex(), -1);
    // Value index 3 shows as "4", one above the index.
    EXPECT_EQ (row3.getValueBox().getText(), "4");
    EXPECT_TRUE (row3.getNameLabel().isEnabled());
    // The preset disabled row 0, so its name label is disabled but still shows "n".
    EXPECT_FALSE (row.getNameLabel().isEnabled());
    EXPECT_EQ (row.getNameLabel().getText(), "n");
    // Row 7 was given no values and shows an empty name.
    EXPECT_EQ (editor.getRow (7).getNameLabel().getText(), "");
}
