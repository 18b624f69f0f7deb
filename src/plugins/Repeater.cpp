/*
 * Repeats each held MIDI note in a pattern of up to maxSteps steps, with the editor for that
 * pattern. Controls on the message thread copy their state into the atomic mirror, which is what
 * the MIDI side reads. processMessage swallows a Note On and hands it to the DelayedMessageQueue.
 * Each time the queue gives it back, onRepeatTick plays it if its step is on, then queues a Note
 * Off after step × note length and the next Note On one step later, until the key is released.
 * heldKeys and currentStep are shared by these paths and setNumSteps under playLock.
 */
#include "plugins/Repeater.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"
#include "plugins/ParamText.h"

#include <algorithm>
#include <cmath>

namespace
{
// The tables of each kind run parallel to the three buttons of their row, by button index.
const char* const noteValueNames[] = { "1/4", "1/8", "1/16" };
const char* const noteValueParams[] = { "4", "8", "16" };
const char* const modifierNames[] = { "Straight", "Triplets", "Dotted" };
// The saved forms of the modifiers (straight, triplets, dotted), read back by setParams.
constexpr double modifierParams[] = { 0.0, 3.0, 1.5 };
// Step length as a share of a quarter note; a triplet step is 2/3 of its note value and a dotted
// one 1.5 times it.
constexpr double noteValueFactors[] = { 1.0, 0.5, 0.25 };
constexpr double modifierFactors[] = { 1.0, 2.0 / 3.0, 1.5 };
// Release velocity of the Note Offs queued for repetitions and of those the destructor sends.
constexpr juce::uint8 repetitionNoteOffVelocity = 114;

/** A tempo the field can hold: a plain decimal number of 1..999 bpm. Anything else (empty
    text, 0, letters) would give an endless or zero step, so it is refused. */
bool isTempoText (const juce::String& text)
{
    // Trimmed text of digits with at most one dot, so "12.5" passes and "1.2.3" or "-5" does not.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
        return false;
    const auto bpm = ParamText::toDouble (trimmed);
    return bpm >= Repeater::minTempo && bpm <= Repeater::maxTempo;
}

// Index of the first button that is on, or 0 when none is, so a row with nothing on saves and
// plays as its first choice.
int indexOfOn (const std::array<juce::ToggleButton, 3>& buttons)
{
    for (int i = 0; i < 3; ++i)
        if (buttons[(size_t) i].getToggleState())
            return i;
    return 0;
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                  juce::Justification justification)
{
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (height));
    // One line, squeezed horizontally down to 80 % before the text is shortened.
    g.drawFittedText (text, area.toNearestInt(), justification, 1, 0.8f);
}
} // namespace

//==============================================================================
Repeater::CustomTextButton::CustomTextButton (int stepIndex)
{
    // Steps are numbered from 1 on screen while stepIndex counts from 0.
    setButtonText (juce::String (stepIndex + 1));
    setName (juce::String (stepIndex + 1));
    setClickingTogglesState (true);
}

void Repeater::CustomTextButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{

    const auto on = getToggleState();
    auto fill = on ? Palette::accent : Palette::control;
    if (highlighted)
        fill = fill.brighter (0.1f);
    const auto face = LookPainting::innerRect (getLocalBounds()).reduced (1.0f, 0.0f);
    LookPainting::fillRounded (g, face, 0.2f * juce::jmin (face.getWidth(), face.getHeight()), fill);
    // The caption is half the face height unless the face is narrow: a 40 × 20 face gets 10, a 10
    // × 40 face gets 7.5.
    LookPainting::drawBoldCaption (g, getButtonText(), face, juce::jmin (0.5f * face.getHeight(), 0.75f * face.getWidth()),
                                   on ? juce::Colours::white : Palette::dimText);
}

//==============================================================================
Repeater::Repeater (int row, int tempo, DelayedMessageQueue& t) : Plugin (typeNameText, row), timer (t), presets (*this, "Repeater")
{
    setName (typeNameText);
    // heldKeys lists each note number at most once, so 128 slots mean pushes under playLock need
    // not grow it.
    heldKeys.reserve (128);
    // A new step's bar starts at 0.5, which in key velocity mode adds nothing to the key's
    // velocity.
    savedStepVelocities.fill (0.5f);

    tempoLabel.setLookAndFeel (&labelLAF);
    tempoLabel.setJustificationType (juce::Justification::centred);
    tempoLabel.setEditable (true, false, false);
    tempoLabel.addListener (this);
    addAndMakeVisible (tempoLabel);
    // A tempo argument the field refuses leaves the editor at 120 bpm.
    if (! setTempoText (juce::String (tempo)))
        setTempoText ("120");

    for (int i = 0; i < 3; ++i)
    {
        auto& value = noteValueButtons[(size_t) i];
        value.setButtonText (noteValueNames[i]);
        value.setLookAndFeel (&textButtonLAF);
        value.setClickingTogglesState (true);
        value.addListener (this);
        addAndMakeVisible (value);

        auto& modifier = modifierButtons[(size_t) i];
        modifier.setButtonText (modifierNames[i]);
        modifier.setLookAndFeel (&textButtonLAF);
        modifier.setClickingTogglesState (true);
        modifier.addListener (this);
        addAndMakeVisible (modifier);
    }
    // Each row starts with its first button on: quarter notes, straight.
    noteValueButtons[0].setToggleState (true, juce::dontSendNotification);
    modifierButtons[0].setToggleState (true, juce::dontSendNotification);

    noteLengthSlider.setName ("RepeaterSlider");
    noteLengthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    noteLengthSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // A note sounds for 1 % to 99 % of a step.
    noteLengthSlider.setRange (0.01, 0.99);
    noteLengthSlider.setValue (0.8, juce::dontSendNotification);
    noteLengthSlider.setLookAndFeel (&noteLengthLAF);
    noteLengthSlider.addListener (this);
    addAndMakeVisible (noteLengthSlider);

    // Holds a reference, so the copies the loop makes still set up the real buttons.
    struct CheckBox
    {
        juce::ToggleButton& button;
        const char* caption;
    };
    for (auto box : { CheckBox { velocityByKeyButton, "Dyn. via Key Vel" }, CheckBox { velocityByControllerButton, "Dyn. via CC#" },
                      CheckBox { stepOutputButton, "Stepper out to CC#" } })
    {
        box.button.setButtonText (box.caption);
        box.button.setName (box.caption);
        box.button.setLookAndFeel (&checkBoxLAF);
        box.button.setClickingTogglesState (true);
        addAndMakeVisible (box.button);
    }
    velocityByKeyButton.setToggleState (true, juce::dontSendNotification);
    // A click on either box puts the Repeater into that box's mode and turns the other off;
    // clicking the box already on turns it back on, so after a click exactly one of the two is on.
    velocityByKeyButton.onClick = [this] { setVelocityMode (false); };
    velocityByControllerButton.onClick = [this] { setVelocityMode (true); };
    // The output controller field is editable only while step output is on.
    stepOutputButton.onClick = [this] {
        outputControllerLabel.setEnabled (stepOutputButton.getToggleState());
        publishSettings();
        notifyChanged();
    };

    for (auto* label : { &velocityControllerLabel, &outputControllerLabel })
    {
        label->setLookAndFeel (&controllerLabelLAF);
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (true, false, false);
        // Both controller fields start disabled and are enabled by the check boxes that use them.
        label->setEnabled (false);
        label->addListener (this);
        addAndMakeVisible (*label);
    }

    // The change goes through the step count slider with a synchronous notification, so
    // sliderValueChanged resizes the sequence before the edit is reported.
    plusButton.onClick = [this] {
        stepCountSlider.setValue (juce::jmin (maxSteps, numSteps.load() + 1), juce::sendNotificationSync);
        notifyChanged();
    };
    minusButton.onClick = [this] {
        stepCountSlider.setValue (juce::jmax (1, numSteps.load() - 1), juce::sendNotificationSync);
        notifyChanged();
    };
    addAndMakeVisible (plusButton);
    addAndMakeVisible (minusButton);

    addAndMakeVisible (presets);

    stepCountSlider.setRange (1.0, (double) maxSteps, 1.0);
    stepCountSlider.addListener (this);
    // Setting 8 after addListener builds the first eight steps through sliderValueChanged and
    // setNumSteps.
    stepCountSlider.setValue (8.0, juce::sendNotificationSync);

    // From here the queue hands this Repeater's delayed messages back to onRepeatTick with their
    // row.
    timer.addUser (*this, [this] (juce::MidiMessage& m, int r) { onRepeatTick (m, r); });
    // Pushes the whole starting state into the mirror the MIDI side reads.
    publishSettings();
}

Repeater::~Repeater()
{
    // From here on the queue no longer calls back, and what it still holds for this
    // Repeater is dropped, Note Offs included: end the notes it left sounding.
    timer.removeUser (*this);
    for (int channel = 0; channel < 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            // sounding counts Note Ons let out per channel and note; one Note Off per sounding
            // note is sent here whatever its count.
            if (sounding[(size_t) (channel * 128 + note)] > 0)
            {
                auto off = juce::MidiMessage::noteOff (channel + 1, note, repetitionNoteOffVelocity);
                emit (off);
            }
        }
    }

    // true drops text still being typed instead of committing it.
    tempoLabel.hideEditor (true);
    velocityControllerLabel.hideEditor (true);
    outputControllerLabel.hideEditor (true);
    for (auto* label : { &tempoLabel, &velocityControllerLabel, &outputControllerLabel })
        label->removeListener (this);
    stepCountSlider.removeListener (this);
    noteLengthSlider.removeListener (this);
    for (auto& s : stepSliders)
        s->removeListener (this);
    for (auto& b : noteValueButtons)
        b.removeListener (this);
    for (auto& b : modifierButtons)
        b.removeListener (this);
}

//==============================================================================
bool Repeater::setTempoText (const juce::String& text)
{
    if (! isTempoText (text))
        return false;
    // Without a notification, so labelTextChanged is not re-entered.
    tempoLabel.setText (text, juce::dontSendNotification);
    // The text a refused entry reverts to.
    lastTempoText = text;
    mirror.tempo.store (ParamText::toDouble (text.trim()));
    return true;
}

void Repeater::setNumSteps (int n)
{
    // Any count is clamped, so 0 or less gives one step.
    n = juce::jlimit (1, maxSteps, n);
    const auto k = (int) stepButtons.size();

    for (int i = k; i < n; ++i)
    {
        // Grown steps start on, with the velocity last saved for that position.
        auto button = std::make_unique<CustomTextButton> (i);
        button->setToggleState (true, juce::dontSendNotification);
        button->onClick = [this, i] { stepToggled (i); };
        addAndMakeVisible (*button);

        auto slider = std::make_unique<juce::Slider> (juce::String (i + 1));
        slider->setSliderStyle (juce::Slider::LinearVertical);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setRange (0.0, 1.0);
        slider->setValue (savedStepVelocities[(size_t) i], juce::dontSendNotification);
        slider->setLookAndFeel (&stepSliderLAF);
        slider->addListener (this);
        addAndMakeVisible (*slider);

        // The engine sees a new step only once its settings are in place.
        mirror.stepOn[(size_t) i].store (true);
        mirror.stepVelocity[(size_t) i].store ((float) slider->getValue());
        stepButtons.push_back (std::move (button));
        stepSliders.push_back (std::move (slider));
    }

    // Shrinking removes from the end; each removed bar's velocity is kept in savedStepVelocities,
    // so growing back restores it.
    for (int i = k - 1; i >= n; --i)
    {
        savedStepVelocities[(size_t) i] = (float) stepSliders[(size_t) i]->getValue();
        stepSliders[(size_t) i]->removeListener (this);
        stepSliders.pop_back();
        stepButtons.pop_back();
    }

    {
        // A shrinking sequence must not leave the pattern on a step that is gone.
        const std::lock_guard<std::mutex> guard (playLock);
        numSteps.store (n);
        // The wrap keeps the position inside the new count: at step 6 of 8, going to 4 steps
        // continues at step 2.
        if (currentStep >= n)
            currentStep %= n;
    }

    // Without a notification, so the slider's listener does not call back into this method.
    stepCountSlider.setValue (n, juce::dontSendNotification);
    updatePlusMinus();
    resizePlugin();
    repaint();
}

ParamList Repeater::getParams()
{
    ParamList list;
    const auto n = (int) stepButtons.size();
    // Two entries per step plus the ten fixed ones.
    list.reserve ((size_t) (2 * n + 10));

    // setParams reads this list by position, so the order here is the format: BPM, step count,
    // state and velocity per step, then the rest.
    list.emplace_back ("BPM", tempoLabel.getText());
    list.emplace_back ("NumSteps", ParamText::format (n));
    for (int i = 0; i < n; ++i)
    {
        const auto prefix = "Step_" + juce::String (i);
        list.emplace_back (prefix + "_State", stepButtons[(size_t) i]->getToggleState() ? "1" : "0");
        list.emplace_back (prefix + "_Velocity", ParamText::format (stepSliders[(size_t) i]->getValue()));
    }
    list.emplace_back ("Division", noteValueParams[indexOfOn (noteValueButtons)]);
    list.emplace_back ("DivisionMod", ParamText::format (modifierParams[indexOfOn (modifierButtons)]));
    list.emplace_back ("NoteLength", ParamText::format (noteLengthSlider.getValue()));
    list.emplace_back ("VelViaVelButton", velocityByKeyButton.getToggleState() ? "1" : "0");
    list.emplace_back ("VelViaCCButton", velocityByControllerButton.getToggleState() ? "1" : "0");
    list.emplace_back ("CCVelOutButton", stepOutputButton.getToggleState() ? "1" : "0");
    // Controller fields are saved through ParamText::toInt; setControllerText shows a stored "0"
    // again as an empty field.
    list.emplace_back ("VelViaCCEditor", juce::String (ParamText::toInt (velocityControllerLabel.getText())));
    list.emplace_back ("CCVelOutEditor", juce::String (ParamText::toInt (outputControllerLabel.getText())));
    return list;
}

void Repeater::setParams (ParamList& list)
{
    // Read by position; what the list does not reach reads as empty text.
    size_t position = 0;
    // Each call returns the next value, ignoring the entry names.
    auto next = [&list, &position] {
        const auto i = position++;
        return i < list.size() ? list[i].second : juce::String();
    };

    // A refused tempo keeps the current one.
    setTempoText (next());

    // The step count decides how many state and velocity pairs are read next.
    const auto n = juce::jlimit (1, maxSteps, ParamText::toInt (next()));
    stepCountSlider.setValue (n, juce::dontSendNotification);
    // Called directly, since the slider was set without a notification.
    setNumSteps (n);
    for (int i = 0; i < n; ++i)
    {
        const auto on = ParamText::toInt (next()) != 0;
        stepButtons[(size_t) i]->setToggleState (on, juce::dontSendNotification);
        // Each step gets its saved state, its velocity and the bar alpha that matches the state.
        stepSliders[(size_t) i]->setValue (ParamText::toDouble (next()), juce::dontSendNotification);
        enableStepSlider (i, on);
    }

    // Only an exact 4, 8 or 16 selects a note value; anything else keeps the current one.
    const auto division = ParamText::toDouble (next());
    if (division == 16.0)
        selectNoteValue (2);
    else if (division == 8.0)
        selectNoteValue (1);
    else if (division == 4.0)
        selectNoteValue (0);

    const auto modifier = ParamText::toDouble (next());
    // 3 means triplets, 1.5 dotted, any other value straight.
    selectModifier (modifier == 3.0 ? 1 : modifier == 1.5 ? 2 : 0);

    // Async, so sliderValueChanged writes the mirror again later; publishSettings below writes it
    // now.
    noteLengthSlider.setValue (ParamText::toDouble (next()), juce::sendNotificationAsync);

    // Set on with a click, so the pairing of the two velocity modes runs as for the user.
    for (auto* button : { &velocityByKeyButton, &velocityByControllerButton })
    {
        if (ParamText::toInt (next()) != 0)
            button->setToggleState (true, juce::sendNotification);
        else
            button->setToggleState (false, juce::dontSendNotification);
    }
    // With a notification its onClick runs, enabling the output field and reporting the change.
    stepOutputButton.setToggleState (ParamText::toInt (next()) != 0, juce::sendNotification);

    // Controller fields are enabled by the box states just loaded.
    setControllerText (velocityControllerLabel, next(), velocityByControllerButton.getToggleState());
    setControllerText (outputControllerLabel, next(), stepOutputButton.getToggleState());

    publishSettings();
    repaint();
}

void Repeater::setControllerText (juce::Label& label, const juce::String& text, bool enabled)
{
    // "0" shows as an empty field, which publishSettings reads as no number.
    label.setText (text == "0" ? juce::String() : text, juce::dontSendNotification);
    label.setEnabled (enabled);
}

//==============================================================================
void Repeater::publishSettings()
{
    // An invalid tempo text leaves the last good tempo in the mirror.
    if (isTempoText (tempoLabel.getText()))
        mirror.tempo.store (ParamText::toDouble (tempoLabel.getText().trim()));
    mirror.noteValue.store (indexOfOn (noteValueButtons));
    mirror.modifier.store (indexOfOn (modifierButtons));
    mirror.noteLength.store (noteLengthSlider.getValue());
    mirror.velocityByKey.store (velocityByKeyButton.getToggleState());
    mirror.velocityByController.store (velocityByControllerButton.getToggleState());
    mirror.stepOutput.store (stepOutputButton.getToggleState());

    auto numberOf = [] (const juce::Label& label) {
        // An empty field becomes noNumber, which the MIDI side treats as no controller chosen.
        return label.getText().isEmpty() ? noNumber : (juce::int64) ParamText::toInt (label.getText());
    };
    mirror.velocityController.store (numberOf (velocityControllerLabel));
    mirror.outputController.store (numberOf (outputControllerLabel));

    // Every existing step is copied; mirror slots past the current count are not touched.
    for (int i = 0; i < (int) stepButtons.size(); ++i)
        publishStep (i);
}

void Repeater::publishStep (int i)
{
    // i must be below the number of existing steps.
    mirror.stepOn[(size_t) i].store (stepButtons[(size_t) i]->getToggleState());
    mirror.stepVelocity[(size_t) i].store ((float) stepSliders[(size_t) i]->getValue());
}

void Repeater::selectNoteValue (int index)
{
    // Sets the three buttons by hand so exactly the chosen one is on, without notifications that
    // would call buttonClicked again.
    for (int i = 0; i < 3; ++i)
        noteValueButtons[(size_t) i].setToggleState (i == index, juce::dontSendNotification);
    mirror.noteValue.store (index);
}

void Repeater::selectModifier (int index)
{
    for (int i = 0; i < 3; ++i)
        modifierButtons[(size_t) i].setToggleState (i == index, juce::dontSendNotification);
    mirror.modifier.store (index);
}

void Repeater::setVelocityMode (bool byController)
{
    // Keeps the two velocity boxes exclusive and the controller field enabled only in controller
    // mode.
    velocityByKeyButton.setToggleState (! byController, juce::dontSendNotification);
    velocityByControllerButton.setToggleState (byController, juce::dontSendNotification);
    velocityControllerLabel.setEnabled (byController);
    publishSettings();
    repaint();
    notifyChanged();
}

void Repeater::updatePlusMinus()
{
    const auto n = numSteps.load();
    // The buttons dim at the ends of the range: "+" at maxSteps, "-" at one step.
    plusButton.setToggleState (n < maxSteps, juce::dontSendNotification);
    minusButton.setToggleState (n > 1, juce::dontSendNotification);
}

void Repeater::stepToggled (int i)
{
    // A step index no longer present is ignored.
    if (i >= (int) stepButtons.size())
        return;
    enableStepSlider (i, stepButtons[(size_t) i]->getToggleState());
    publishStep (i);
    notifyChanged();
}

void Repeater::enableStepSlider (int i, bool on)
{
    auto& slider = *stepSliders[(size_t) i];
    slider.setEnabled (on);
    // The step bars have no disabled look of their own; a silent step's bar fades.
    slider.setAlpha (on ? 1.0f : 0.35f);
}

void Repeater::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < 3; ++i)
    {
        // Clicking the button already on toggles it off and selecting it turns it back on, so each
        // row keeps one button on; other buttons reach continue and are ignored.
        if (button == &noteValueButtons[(size_t) i])
            selectNoteValue (i);
        else if (button == &modifierButtons[(size_t) i])
            selectModifier (i);
        else
            continue;
        notifyChanged();
        return;
    }
}

void Repeater::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &stepCountSlider)
    {
        const auto n = (int) stepCountSlider.getValue();
        // setNumSteps sets this slider back without a notification, and the size check also stops
        // a second resize.
        if (n != (int) stepButtons.size())
            setNumSteps (n);
    }
    else if (slider == &noteLengthSlider)
    {
        mirror.noteLength.store (noteLengthSlider.getValue());
    }
    else
    {
        // A step bar is found by searching the list; its new value is published at once.
        for (int i = 0; i < (int) stepSliders.size(); ++i)
            if (stepSliders[(size_t) i].get() == slider)
                publishStep (i);
    }

    // Only a drag is an edit; values set by code (presets) are not.
    if (slider->isMouseButtonDown())
        notifyChanged();
}

void Repeater::labelTextChanged (juce::Label* label)
{
    if (label == &tempoLabel)
    {
        const auto text = tempoLabel.getText();
        // A refused entry puts back the last accepted text.
        if (! isTempoText (text))
        {
            tempoLabel.setText (lastTempoText, juce::dontSendNotification);
            return;
        }
        setTempoText (text);
        // The owner gets the tempo as a whole number.
        if (onTempoChanged != nullptr)
            onTempoChanged (ParamText::toInt (text));
        notifyChanged();
        return;
    }

    publishSettings();
    notifyChanged();
}

void Repeater::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    editor.setLookAndFeel (&editorLAF);
    // At most three characters; only the tempo field accepts a dot, for entries such as "1.5".
    editor.setInputRestrictions (3, label == &tempoLabel ? "1234567890." : "1234567890");
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.3f));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setFont (label->getFont());
}

void Repeater::mouseDown (const juce::MouseEvent&)
{
    // A click on the background takes keyboard focus from any open field.
    juce::Component::unfocusAllComponents();
}

//==============================================================================
float Repeater::updateStepLength()
{
    const auto tempo = mirror.tempo.load();
    if (! (tempo > 0.0))
        return stepLengthMs.load(); // never happens with a refused tempo, but never divide by it

    const auto noteValue = juce::jlimit (0, 2, mirror.noteValue.load());
    const auto modifier = juce::jlimit (0, 2, mirror.modifier.load());
    // 60000 / tempo is a quarter in ms, scaled by both factors: at 120 bpm a quarter is 500, a 1/8
    // triplet 500 × 0.5 × 2/3 ≈ 166.7 and a dotted quarter 750.
    const auto length = 60000.0 / tempo * noteValueFactors[noteValue] * modifierFactors[modifier];
    // Cached so a later call with no usable tempo returns the last good length.
    stepLengthMs.store ((float) length);
    return (float) length;
}

int Repeater::getCurrentStep()
{
    // Read under playLock, as onRepeatTick and setNumSteps change currentStep.
    const std::lock_guard<std::mutex> guard (playLock);
    return currentStep;
}

int Repeater::truncatedMs (double ms)
{
    // Whole milliseconds, truncated; the small allowance keeps 0.7 × 500 at 350 rather
    // than 349.99999 → 349.
    return (int) juce::jlimit (0.0, 1.0e7, ms + 1.0e-6);
}

int Repeater::velocityFor (int note, float stepVelocity, int unchanged) const
{
    // Key mode adds the step's offset from 0.5 to the key's velocity: key 0.6 with step 0.8 gives
    // 0.9, so 114. Controller mode: step 0.5 with value 64 gives 64, step 1.0 doubles it and caps
    // at 127. With neither mode the velocity passed in is kept.
    double v = 0.0;
    if (mirror.velocityByKey.load())
        v = juce::jmin ((double) keyVelocities[(size_t) (note & 0x7f)].load() + ((double) stepVelocity - 0.5), 1.0);
    else if (mirror.velocityByController.load())
        v = juce::jmin (2.0 * stepVelocity * controllerVelocityValue.load() / 127.0, 1.0);
    else
        return unchanged;

    // With 0.01 as floor, both velocity modes give at least 1 after scaling, never a Note On of
    // velocity 0, which MIDI reads as a Note Off.
    v = juce::jmax (v, 0.01);
    // nearbyint in the default rounding mode rounds halves to even.
    return juce::jlimit (0, 127, (int) std::nearbyint (v * 127.0));
}

void Repeater::queue (const juce::MidiMessage& message, int delayMs)
{
    // Hands the message to the shared queue, tagged with this Repeater's row.
    timer.addMessage (message, rowIndex, delayMs, *this);
}

bool Repeater::processMessage (juce::MidiMessage& message)
{
    // Messages shorter than three bytes, such as program changes, pass on untouched.
    if (message.getRawDataSize() < 3)
        return true;

    if (message.isNoteOn())
    {
        const auto note = message.getNoteNumber();
        const auto channel = message.getChannel();
        const auto step = (double) updateStepLength();
        {
            const std::lock_guard<std::mutex> guard (playLock);
            // A press while no key is held restarts the pattern at step 0; each note is listed
            // once, and the first listed key leads the pattern.
            if (heldKeys.empty())
                currentStep = 0;
            if (std::find (heldKeys.begin(), heldKeys.end(), note) == heldKeys.end())
                heldKeys.push_back (note);
        }
        // Kept per note, as 0..1, for key velocity mode.
        keyVelocities[(size_t) note].store ((float) message.getVelocity() / 127.0f);

        // The first repetition takes the first step's velocity.
        const auto velocity = velocityFor (note, mirror.stepVelocity[0].load(), message.getVelocity());
        const auto noteOn = juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
        if (mirror.stepOutput.load())
            sendStepCC (noteOn);

        // The first Note Off keeps the computed velocity and comes after step × note length: at a
        // 500 ms step and length 0.7, 350 ms.
        queue (juce::MidiMessage::noteOff (channel, note, (juce::uint8) velocity), truncatedMs (step * mirror.noteLength.load()));
        // In step with the repetitions already running, or on the next tick when none are.
        queue (noteOn, -1);
        // The key's own Note On is swallowed; what sounds is the queued copy.
        return false;
    }

    // isNoteOff (true) also catches a Note On of velocity 0.
    if (message.isNoteOff (true))
    {
        const auto note = message.getNoteNumber();
        {
            const std::lock_guard<std::mutex> guard (playLock);
            heldKeys.erase (std::remove (heldKeys.begin(), heldKeys.end(), note), heldKeys.end());
        }
        keyVelocities[(size_t) note].store (0.0f);
        if (mirror.stepOutput.load())
            sendStepCC (message);
        // Swallowed: sounding notes end with the Note Offs already queued, and the removal from
        // heldKeys stops the next repetition.
        return false;
    }

    if (message.isController())
    {
        if (! mirror.velocityByController.load())
        {
            // Outside controller mode the captured value is reset and every controller passes.
            controllerVelocityValue.store (0);
            return true;
        }

        const auto captured = mirror.velocityController.load();
        if (captured == noNumber)
            return true;
        // Only the chosen controller number updates the value; all controllers still pass below
        // unless step output uses that same number.
        if (message.getControllerNumber() == captured)
            controllerVelocityValue.store (message.getControllerValue());

        // While both numbers are the same, the controller drives the velocity and the
        // output echoes the steps; nothing else passes this slot.
        const auto output = mirror.outputController.load();
        if (mirror.stepOutput.load() && output != noNumber && output == captured)
            return false;
        return true;
    }

    return true;
}

void Repeater::onRepeatTick (juce::MidiMessage& message, int row)
{
    if (message.getRawDataSize() < 3)
        return;

    if (message.isNoteOn())
    {
        const auto note = message.getNoteNumber();
        const auto channel = message.getChannel();
        int playStep = 0, nextStep = 0;
        {
            const std::lock_guard<std::mutex> guard (playLock);
            if (std::find (heldKeys.begin(), heldKeys.end(), note) == heldKeys.end())
                return; // released: the pattern ends for this key

            // At least one step, so the modulo never divides by zero; the wrap also covers a count
            // that shrank since the last tick.
            const auto n = juce::jmax (1, numSteps.load());
            currentStep %= n;
            // Only the lead key, the first one held, moves the pattern on; other keys play the
            // step before: at 4 steps with currentStep 2, the lead plays 2 and leaves 3, and a
            // second key then plays 2 as well.
            if (heldKeys.front() == note)
            {
                playStep = currentStep;
                currentStep = (currentStep + 1) % n;
            }
            else
            {
                // With currentStep 0 the step before is the last one, n − 1.
                playStep = currentStep == 0 ? n - 1 : currentStep - 1;
            }
            nextStep = currentStep;
        }

        const auto step = (double) updateStepLength();
        // An off step stays silent for this repetition, but the pattern has already moved on and
        // the next Note On is still queued.
        if (mirror.stepOn[(size_t) playStep].load())
        {
            auto out = message;
            // Counted per sounding note, capped at 0xffff, so the destructor knows which notes to
            // end.
            auto& count = sounding[(size_t) ((channel - 1) * 128 + note)];
            count = (juce::uint16) juce::jmin (0xffff, count + 1);
            if (onOutput != nullptr)
                onOutput (out, row);
        }

        // The next Note On's velocity comes from the step it will land on, nextStep.
        const auto velocity = velocityFor (note, mirror.stepVelocity[(size_t) nextStep].load(), message.getVelocity());
        const auto noteOn = juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
        if (mirror.stepOutput.load())
            sendStepCC (noteOn);

        // The Note Off is queued even when the step was off; the count check below keeps sounding
        // from going under zero.
        queueFromTick (juce::MidiMessage::noteOff (channel, note, repetitionNoteOffVelocity),
                       truncatedMs (step * mirror.noteLength.load()));
        // The next repetition is due one full step after this one.
        queueFromTick (noteOn, truncatedMs (step));
        return;
    }

    if (message.isNoteOff (true))
    {
        auto& count = sounding[(size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber())];
        // A Note Off with no counted Note On leaves the count at zero.
        if (count > 0)
            --count;
        if (onOutput != nullptr)
            onOutput (message, row);
    }
}

void Repeater::sendStepCC (const juce::MidiMessage& message)
{
    const auto number = mirror.outputController.load();
    // No number, or 0 or less, sends nothing; larger numbers keep only their low seven bits.
    if (number == noNumber || number <= 0)
        return;

    // A Note On sends its velocity; any other message, such as a Note Off, sends 0.
    const auto value = message.isNoteOn() ? (message.getVelocity() & 0x7f) : 0;
    // A message without a channel falls back to channel 1.
    const auto channel = message.getChannel() > 0 ? message.getChannel() : 1;
    auto controller = juce::MidiMessage::controllerEvent (channel, (int) (number & 0x7f), value);
    emit (controller);
}

//==============================================================================
void Repeater::resizePlugin()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    auto box = [] (float x, float y, float bw, float bh) { return juce::Rectangle<float> (x, y, bw, bh).toNearestInt(); };

    closeButton.setBounds (box (0.94f * w, 0.015f * h, 0.06f * h, 0.06f * h));

    const auto n = (int) stepSliders.size();
    if (n > 0)
    {
        // Columns are whole pixels sharing 93 % of the width after a 4 % margin: at 600 px with 8
        // steps, 558 / 8 = 69.75 gives 69, the last column starting at 507.
        const auto column = std::floor (0.93f * w / (float) n);
        for (int i = 0; i < n; ++i)
        {
            const auto x = 0.04f * w + (float) i * column;
            stepSliders[(size_t) i]->setBounds (box (x, 0.214f * h, column, 0.26f * h));
            stepButtons[(size_t) i]->setBounds (box (x, 0.474f * h, column, 0.06f * h));
        }
    }

    noteLengthSlider.setBounds (box (0.6f * w, 0.135f * h, 0.37f * w, 0.025f * h));
    tempoLabel.setBounds (box (0.13f * w, 0.123f * h, 0.084f * w, 0.05f * h));
    tempoLabel.setFont (Fonts::bold (0.035f * h));

    const auto buttonW = 0.18f * w;
    // Button height follows the width, not the height.
    const auto buttonH = 0.045f * w;
    for (int i = 0; i < 3; ++i)
    {
        // The middle button is centred on the editor, the others one button width to either side.
        const auto x = 0.5f * w + (float) (i - 1) * buttonW - 0.5f * buttonW;
        noteValueButtons[(size_t) i].setBounds (box (x, 0.68f * h - 0.5f * buttonH, buttonW, buttonH));
        modifierButtons[(size_t) i].setBounds (box (x, 0.744f * h - 0.5f * buttonH, buttonW, buttonH));
    }

    plusButton.setBounds (box (0.903f * w, 0.555f * h, 0.069f * w, 0.06f * w));
    // Minus sits directly left of plus.
    minusButton.setBounds (box (0.903f * w - 0.069f * w, 0.555f * h, 0.069f * w, 0.06f * w));

    const auto side = 0.02f * h;
    velocityByControllerButton.setBounds (box (0.041f * w, 0.84f * h, side, side));
    velocityByKeyButton.setBounds (box (0.041f * w, 0.80f * h, side, side));
    stepOutputButton.setBounds (box (0.65f * w, 0.80f * h, side, side));

    const auto labelW = 0.084f * w;
    const auto labelH = 0.05f * h;
    // Controller fields are centred vertically on the rows of their check boxes.
    velocityControllerLabel.setBounds (box (0.26f * w - 0.5f * labelW, 0.84f * h + 0.5f * side - 0.5f * labelH, labelW, labelH));
    outputControllerLabel.setBounds (box (0.925f * w - 0.5f * labelW, 0.80f * h + 0.5f * side - 0.5f * labelH, labelW, labelH));

    const auto presetW = 0.25f * w;
    const auto presetH = 0.0425f * w;
    presets.setBounds (box (0.51f * w - 0.5f * presetW, 0.94f * h - 0.5f * presetH, presetW, presetH));
}

void Repeater::paintPlugin (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto title = juce::jmin (0.075f * h, h);
    const auto captionH = 0.032f * h;

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.6f * title));
    g.drawText (typeName, juce::Rectangle<float> (0.0f, 0.0f, w, title), juce::Justification::centred, true);

    const auto tempoBox = tempoLabel.getBounds().toFloat();
    // Captions sit left or right of the control they name, 1.5 % of the width away.
    drawCaption (g, "Tempo", tempoBox.withRightX (tempoBox.getX() - 0.015f * w).withLeft (0.0f), captionH,
                 juce::Justification::centredRight);
    drawCaption (g, "bpm", tempoBox.withX (tempoBox.getRight() + 0.015f * w).withWidth (0.2f * w), captionH,
                 juce::Justification::centredLeft);

    const auto lengthBox = noteLengthSlider.getBounds().toFloat().withSizeKeepingCentre ((float) noteLengthSlider.getWidth(), 0.05f * h);
    drawCaption (g, "Length", lengthBox.withRightX (lengthBox.getX() - 0.015f * w).withLeft (0.4f * w), captionH,
                 juce::Justification::centredRight);

    // Each check box's caption runs up to the controller field beside it.
    const std::pair<juce::ToggleButton*, float> checkBoxes[] = {
        { &velocityByKeyButton, 0.3f * w },
        { &velocityByControllerButton, (float) velocityControllerLabel.getX() },
        { &stepOutputButton, (float) outputControllerLabel.getX() },
    };
    // The jmax below keeps a caption's width at zero or more when its right edge lies left of
    // where it starts.
    for (const auto& [button, rightEdge] : checkBoxes)
    {
        const auto b = button->getBounds().toFloat();
        const auto left = b.getRight() + 0.012f * w;
        drawCaption (g, button->getButtonText(),
                     { left, b.getCentreY() - 0.025f * h, juce::jmax (0.0f, rightEdge - 0.01f * w - left), 0.05f * h },
                     captionH, juce::Justification::centredLeft);
    }

    const auto presetBox = presets.getBounds().toFloat();
    drawCaption (g, "Preset", presetBox.withRightX (presetBox.getX() - 0.015f * w).withLeft (0.0f), captionH,
                 juce::Justification::centredRight);
}
