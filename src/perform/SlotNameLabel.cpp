#include "perform/SlotNameLabel.h"

#include "looks/Palette.h"

SlotNameLabel::SlotNameLabel (const QuickLoadSlot& s, juce::Component& target) : slot (s), pointerTarget (target)
{
    setName ("SlotNameLabel");
    // Opened by hand on a double click; leaving the field keeps the old name.
    setEditable (false, false, true);
    setWantsKeyboardFocus (false);
    setJustificationType (juce::Justification::centredLeft);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    setColour (juce::Label::backgroundWhenEditingColourId, Palette::background);
    setColour (juce::Label::outlineWhenEditingColourId, Palette::accent);
}

juce::Font SlotNameLabel::nameFont() const
{
    return Fonts::bold (juce::jmin (18.0f, 1.05f * (float) getHeight()));
}

void SlotNameLabel::resized()
{
    setFont (nameFont());
    juce::Label::resized();
}

void SlotNameLabel::paint (juce::Graphics& g)
{
    // The name comes from the slot each time, and shows only while its file is there.
    if (isBeingEdited() || !slot.hasPreset())
        return;

    g.setColour (juce::Colours::white);
    g.setFont (nameFont());
    g.drawFittedText (slot.getName(), getBorderSize().subtractedFrom (getLocalBounds()), getJustificationType(), 1, 1.0f);
}

void SlotNameLabel::startEditing()
{
    setText (slot.getName(), juce::dontSendNotification);
    showEditor();
}

void SlotNameLabel::mouseDown (const juce::MouseEvent& e)
{
    pointerTarget.mouseDown (e.getEventRelativeTo (&pointerTarget));
}
void SlotNameLabel::mouseDrag (const juce::MouseEvent& e)
{
    pointerTarget.mouseDrag (e.getEventRelativeTo (&pointerTarget));
}
void SlotNameLabel::mouseUp (const juce::MouseEvent& e)
{
    pointerTarget.mouseUp (e.getEventRelativeTo (&pointerTarget));
}

void SlotNameLabel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only a name that is shown can be renamed; on an empty slot the double click is the slot's.
    if (slot.hasPreset() && !e.mods.isPopupMenu())
        startEditing();
    else
        pointerTarget.mouseDoubleClick (e.getEventRelativeTo (&pointerTarget));
}

void SlotNameLabel::textWasEdited()
{
    const auto typed = getText().trim();
    // What the label holds is only the field's text; the name shown is always the slot's.
    setText (slot.getName(), juce::dontSendNotification);
    if (typed != slot.getName() && onNameEntered != nullptr)
        onNameEntered (typed);
}

juce::TextEditor* SlotNameLabel::createEditorComponent()
{
    auto* field = juce::Label::createEditorComponent();
    field->setFont (nameFont());
    field->setJustification (juce::Justification::centredLeft);
    return field;
}
