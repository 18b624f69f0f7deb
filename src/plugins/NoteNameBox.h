#pragma once

#include "app/ZevComboBox.h"

/** A note or value selector of an OnLoad row: opens its list on mouse-down, unless it or
    anything it sits in is disabled. Message thread. */
class NoteNameBox : public ZevComboBox
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
};
