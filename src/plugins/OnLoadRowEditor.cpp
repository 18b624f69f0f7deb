/*
 * Builds and lays out one row of the OnLoad editor and keeps it in step with an OnLoadTrigger.
 * Each control's callback writes one field through the trigger's row setters, and showRow reads
 * the row back into the controls without notifications, so showing a row never comes back as an
 * edit. The note box is refilled only when the row's mode differs from the mode it lists. The row
 * repaints its captions only when the enabled state or the mode changes.
 */
#include "plugins/OnLoadRowEditor.h"

#include "looks/Palette.h"

juce::String OnLoadRowEditor::noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    // The double modulo keeps the pitch class in 0..11 even for a negative note. The octave is
    // note / 12 - 2: 60 gives 5 - 2 = 3, and 12 gives 1 - 2 = -1.
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12 - 2);
}

OnLoadRowEditor::OnLoadRowEditor (OnLoadTrigger& t, int i) : index (i), trigger (t)
{
    setName (juce::String (i) + "_OnLoadRow");

    enableButton.setName (juce::String (i) + "_EnableButton");
    enableButton.setLookAndFeel (&enableLAF);
    enableButton.setClickingTogglesState (true);
    // Writes the opposite of the stored setting, not of the button's own toggled state.
    enableButton.onClick = [this] { trigger.setRowEnabled (index, ! row().enabled); };
    addAndMakeVisible (enableButton);

    for (auto* s : { &noteSwitch, &controllerSwitch })
    {
        s->setButtonText (s->getName());
        s->setLookAndFeel (&switchLAF);
        s->setClickingTogglesState (true);
        addAndMakeVisible (*s);
    }
    // The clicked switch stays on even when it was on already.
    noteSwitch.onClick = [this] { trigger.setRowControllerMode (index, false); };
    controllerSwitch.onClick = [this] { trigger.setRowControllerMode (index, true); };

    noteBox.setLookAndFeel (&boxLAF);
    noteBox.onChange = [this] {
        // A cleared selection reports -1. Skipping it keeps the stored index, which must outlive a
        // mode switch that shows no item.
        if (noteBox.getSelectedItemIndex() >= 0)
            trigger.setRowNoteIndex (index, noteBox.getSelectedItemIndex());
    };
    addAndMakeVisible (noteBox);

    valueBox.setLookAndFeel (&boxLAF);
    // Item ids run 1..127 because a ComboBox reserves id 0 for no selection, so item index b is
    // value b + 1.
    for (int v = 1; v <= OnLoadSettings::numNumberItems; ++v)
        valueBox.addItem (juce::String (v), v);
    valueBox.onChange = [this] {
        if (valueBox.getSelectedItemIndex() >= 0)
            trigger.setRowValueIndex (index, valueBox.getSelectedItemIndex());
    };
    addAndMakeVisible (valueBox);

    nameLabel.setLookAndFeel (&labelLAF);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setEditable (true, false, false);
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    showRow();
}

OnLoadRowEditor::~OnLoadRowEditor()
{
    // Discards any text still being typed, so no name edit reaches the trigger while the row is
    // torn down.
    nameLabel.hideEditor (true);
    nameLabel.removeListener (this);
    for (auto* c : std::initializer_list<juce::Component*> { &enableButton, &noteSwitch, &controllerSwitch, &noteBox,
                                                            &valueBox, &nameLabel })
        c->setLookAndFeel (nullptr);
}

void OnLoadRowEditor::listItems (bool controllerMode)
{
    // Cleared without notification so refilling never fires onChange. The item ids are the note or
    // controller numbers themselves, and all are nonzero.
    noteBox.clear (juce::dontSendNotification);
    if (controllerMode)
    {
        for (int c = 1; c <= OnLoadSettings::numNumberItems; ++c)
            noteBox.addItem (juce::String (c), c);
    }
    else
    {
        for (int n = OnLoadSettings::lowestNote; n <= OnLoadSettings::highestNote; ++n)
            noteBox.addItem (noteName (n), n);
    }
    // Remembered so showRow rebuilds the list only on a mode change. It starts empty, so the first
    // showRow always fills the list.
    listedControllerMode = controllerMode;
}

void OnLoadRowEditor::showRow()
{
    const auto& r = row();
    enableButton.setToggleState (r.enabled, juce::dontSendNotification);
    for (auto* c : std::initializer_list<juce::Component*> { &noteSwitch, &controllerSwitch, &noteBox, &valueBox, &nameLabel })
        c->setEnabled (r.enabled);
    // The name's look has no disabled state of its own; it fades like the captions.
    nameLabel.setAlpha (r.enabled ? 1.0f : 0.5f);

    noteSwitch.setToggleState (! r.controllerMode, juce::dontSendNotification);
    controllerSwitch.setToggleState (r.controllerMode, juce::dontSendNotification);
    if (listedControllerMode != r.controllerMode)
        listItems (r.controllerMode);
    // An index that names no item of this list shows no selection.
    noteBox.setSelectedItemIndex (r.getFiringNoteIndex(), juce::dontSendNotification);
    valueBox.setSelectedItemIndex (r.valueIndex, juce::dontSendNotification);
    nameLabel.setText (r.name, juce::dontSendNotification);

    // The captions fade with the row and name the value by the mode.
    const auto state = std::make_pair (r.enabled, r.controllerMode);
    // paint depends only on these two values, so other changes skip the repaint. The empty start
    // forces a repaint on the first call.
    if (paintedState != state)
    {
        paintedState = state;
        repaint();
    }
}

void OnLoadRowEditor::labelTextChanged (juce::Label*)
{
    trigger.setRowName (index, nameLabel.getText());
}

void OnLoadRowEditor::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // Label creates a new editor each time editing starts, so it is styled here each time. Using
    // the label's font keeps the text from changing size when editing begins.
    editor.setLookAndFeel (&editorLAF);
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.3f));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setFont (nameLabel.getFont());
}

void OnLoadRowEditor::resized()
{
    auto area = getLocalBounds();
    const auto h = area.getHeight();
    const auto w = area.getWidth();
    // Widths are fractions of the row's width, and the name takes the rest. For a 1000 x 40 row:
    // gap 12, enable button 40, caption 270, switches 95 and 70, note box 100, value caption 110,
    // value box 80, leaving 169 for the name. On a narrow row, removeFromLeft stops at zero width.
    const auto gap = juce::roundToInt (0.012f * (float) w);

    enableButton.setBounds (area.removeFromLeft (h));
    area.removeFromLeft (gap);
    captionArea = area.removeFromLeft (juce::roundToInt (0.27f * (float) w));
    // The switches draw their caption at most of their height; a little less height keeps it in scale.
    const auto switchInset = juce::roundToInt (0.07f * (float) h);
    noteSwitch.setBounds (area.removeFromLeft (juce::roundToInt (0.095f * (float) w)).reduced (0, switchInset));
    area.removeFromLeft (gap / 2);
    controllerSwitch.setBounds (area.removeFromLeft (juce::roundToInt (0.07f * (float) w)).reduced (0, switchInset));
    area.removeFromLeft (gap);
    noteBox.setBounds (area.removeFromLeft (juce::roundToInt (0.1f * (float) w)));
    area.removeFromLeft (gap);
    valueCaptionArea = area.removeFromLeft (juce::roundToInt (0.11f * (float) w));
    valueBox.setBounds (area.removeFromLeft (juce::roundToInt (0.08f * (float) w)));
    area.removeFromLeft (2 * gap);
    nameLabel.setBounds (area);
    nameLabel.setFont (Fonts::regular (0.57f * (float) h));
}

void OnLoadRowEditor::paint (juce::Graphics& g)
{
    const auto& r = row();
    // Uses the same fade as the name label in showRow, so the captions and the name dim together.
    const auto alpha = r.enabled ? 1.0f : 0.5f;
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.setFont (Fonts::regular (0.57f * (float) getHeight()));
    g.drawText ("Trigger on preset load", captionArea, juce::Justification::centredLeft, true);
    // The 1% right trim keeps the right-aligned caption off the value box beside it.
    g.drawText (r.controllerMode ? "Value" : "Velocity", valueCaptionArea.withTrimmedRight (juce::roundToInt (0.01f * (float) getWidth())),
                juce::Justification::centredRight, true);
}
