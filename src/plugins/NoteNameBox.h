#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A note or value selector of an OnLoad row: opens its list on mouse-down, unless it or
    anything it sits in is disabled. Message thread. */
class NoteNameBox : public juce::ComboBox
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
};
