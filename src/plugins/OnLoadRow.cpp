/*
 * One trigger row: an enable toggle, a note or controller switch pair, a note box whose list
 * depends on the mode, a value box of 1..127 and an editable name. storedNoteIndex keeps the last
 * chosen or applied note index, so a choice survives the list being rebuilt and can be kept even
 * when the list has no such item. Each user change and each apply ends in changed(), which calls
 * onChanged; paint draws two captions in areas that resized computes.
 */
#include "plugins/OnLoadRow.h"

#include "looks/Palette.h"
#include "plugins/ParamText.h"

namespace
{
constexpr int lowestNote = 12;
constexpr int highestNote = 108;
} // namespace

juce::String OnLoadRow::noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    // Negative notes wrap into 0..11 and octaves count from -2: note 12 is C-1, 60 is C3 and 108
    // is C7.
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12 - 2);
}

OnLoadRow::OnLoadRow (int i) : index (i)
{
    setName (juce::String (i) + "_OnLoadRow");

    enableButton.setName (juce::String (i) + "_EnableButton");
    // Each child gets a look owned by the row; the destructor detaches them all.
    enableButton.setLookAndFeel (&enableLAF);
    enableButton.setClickingTogglesState (true);
    enableButton.onClick = [this] { enableClicked(); };
    addAndMakeVisible (enableButton);

    for (auto* s : { &noteSwitch, &controllerSwitch })
    {
        s->setButtonText (s->getName());
        s->setLookAndFeel (&switchLAF);
        s->setClickingTogglesState (true);
        addAndMakeVisible (*s);
    }
    noteSwitch.onClick = [this] { modeClicked (false); };
    controllerSwitch.onClick = [this] { modeClicked (true); };

    noteBox.setLookAndFeel (&boxLAF);
    noteBox.onChange = [this] {
        // A cleared box (index -1) leaves storedNoteIndex as it was.
        if (noteBox.getSelectedItemIndex() >= 0)
            storedNoteIndex = noteBox.getSelectedItemIndex();
    };
    addAndMakeVisible (noteBox);

    valueBox.setLookAndFeel (&boxLAF);
    for (int v = 1; v <= 127; ++v)
        valueBox.addItem (juce::String (v), v);
    addAndMakeVisible (valueBox);

    nameLabel.setLookAndFeel (&labelLAF);
    nameLabel.setText ("(Name)", juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setEditable (true, false, false);
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    // Turning the note switch on fires modeClicked(false), which fills the note list;
    // enableClicked then disables the children, since the enable toggle starts off.
    noteSwitch.setToggleState (true, juce::sendNotification);
    enableClicked();
}

OnLoadRow::~OnLoadRow()
{
    // Any open field is closed with its text discarded and the listener removed, so no label
    // callback reaches the row while it is destroyed.
    nameLabel.hideEditor (true);
    nameLabel.removeListener (this);
    for (auto* c : std::initializer_list<juce::Component*> { &enableButton, &noteSwitch, &controllerSwitch, &noteBox,
                                                            &valueBox, &nameLabel })
        c->setLookAndFeel (nullptr);
}

int OnLoadRow::getNoteIndex() const
{
    const auto selected = noteBox.getSelectedItemIndex();
    // Falls back to storedNoteIndex when nothing is selected and gives -1 outside the current
    // list: stored 120 in note mode (97 items) gives -1, so firePresetLoadMessages skips the row.
    const auto w = selected >= 0 ? selected : storedNoteIndex;
    return w >= 0 && w < noteBox.getNumItems() ? w : -1;
}

int OnLoadRow::getSavedNoteIndex() const
{
    const auto selected = noteBox.getSelectedItemIndex();
    return selected >= 0 ? selected : storedNoteIndex;
}

void OnLoadRow::apply (const juce::String& state, const juce::String& controllerMode, const juce::String& noteIndex,
                       const juce::String& valueIndex, const juce::String& name)
{
    // enableClicked runs only when the state actually changes.
    enableButton.setToggleState (ParamText::toInt (state) != 0, juce::sendNotification);

    // A switch that is already on does not fire again.
    if (ParamText::toInt (controllerMode) != 0)
        controllerSwitch.setToggleState (true, juce::sendNotification);
    else
        noteSwitch.setToggleState (true, juce::sendNotification);

    // Kept even when the box has no such item, such as 110 in note mode, and still saved by
    // getParams.
    storedNoteIndex = ParamText::toInt (noteIndex);
    noteBox.setSelectedItemIndex (storedNoteIndex, juce::sendNotification);
    valueBox.setSelectedItemIndex (ParamText::toInt (valueIndex), juce::sendNotification);
    // Set silently, so labelTextChanged does not call changed here.
    nameLabel.setText (name, juce::dontSendNotification);
    repaint();
}

void OnLoadRow::enableClicked()
{
    const auto on = enableButton.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> { &noteSwitch, &controllerSwitch, &noteBox, &valueBox, &nameLabel })
        c->setEnabled (on);
    // The name's look has no disabled state of its own; it fades like the captions.
    nameLabel.setAlpha (on ? 1.0f : 0.5f);
    repaint();
    changed();
}

void OnLoadRow::modeClicked (bool controller)
{
    // The clicked switch stays on even when it was on already.
    noteSwitch.setToggleState (! controller, juce::dontSendNotification);
    controllerSwitch.setToggleState (controller, juce::dontSendNotification);

    // The index, not the item id, carries over: index 0 is note C-1 (id 12) in one mode and
    // controller 1 in the other.
    const auto remembered = noteBox.getSelectedItemIndex();
    noteBox.clear (juce::dontSendNotification);
    if (controller)
    {
        for (int c = 1; c <= 127; ++c)
            noteBox.addItem (juce::String (c), c);
    }
    else
    {
        for (int n = lowestNote; n <= highestNote; ++n)
            noteBox.addItem (noteName (n), n);
    }
    if (remembered >= 0)
        noteBox.setSelectedItemIndex (remembered, juce::sendNotificationAsync);

    resized();
    repaint();
    changed();
}

void OnLoadRow::labelTextChanged (juce::Label*)
{
    changed();
}

void OnLoadRow::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // Styled every time the field opens, since the label makes a new editor for each edit.
    editor.setLookAndFeel (&editorLAF);
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.3f));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor.setFont (nameLabel.getFont());
}

void OnLoadRow::changed()
{
    if (onChanged != nullptr)
        onChanged();
}

void OnLoadRow::resized()
{
    auto area = getLocalBounds();
    const auto h = area.getHeight();
    const auto w = area.getWidth();
    // The enable button is square at the row height and the rest are fractions of the width.
    // Example: a 500 by 30 row gives a 30 px button, gap 6, caption 135, and a note switch 48 wide
    // and 26 tall.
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
    // The name takes whatever width the earlier pieces leave.
    nameLabel.setBounds (area);
    nameLabel.setFont (Fonts::regular (0.57f * (float) h));
}

void OnLoadRow::paint (juce::Graphics& g)
{
    // Captions fade to half alpha with the row, as nameLabel does in enableClicked.
    const auto alpha = isRowEnabled() ? 1.0f : 0.5f;
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.setFont (Fonts::regular (0.57f * (float) getHeight()));
    g.drawText ("Trigger on preset load", captionArea, juce::Justification::centredLeft, true);
    // The value caption follows the mode: Value for a controller, Velocity for a note.
    g.drawText (isControllerMode() ? "Value" : "Velocity", valueCaptionArea.withTrimmedRight (juce::roundToInt (0.01f * (float) getWidth())),
                juce::Justification::centredRight, true);
}
