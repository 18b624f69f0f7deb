#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Repeater's check boxes: the on or off radio image, fitted into the button. */
class ToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
