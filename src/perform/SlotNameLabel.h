#pragma once

#include "perform/QuickLoadSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset's name at the top of a quick-load slot. It draws the slot's name while the
    slot holds a preset file; a double click opens a field to rename it (Return renames,
    Escape or a click elsewhere keeps the old name). Every other gesture on it is the slot's:
    presses, drags and releases go on to the slot's menu box, so a click on the name loads
    the slot and a swipe may start on it. Message thread. */
class SlotNameLabel : public juce::Label
{
public:
    SlotNameLabel (const QuickLoadSlot& slot, juce::Component& pointerTarget);

    /** The user typed a new name and pressed Return. */
    std::function<void (const juce::String& newName)> onNameEntered;

    /** Opens the field with the slot's current name, as a double click does. */
    void startEditing();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

protected:
    void textWasEdited() override;
    juce::TextEditor* createEditorComponent() override;

private:
    juce::Font nameFont() const;

    const QuickLoadSlot& slot;
    juce::Component& pointerTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotNameLabel)
};
