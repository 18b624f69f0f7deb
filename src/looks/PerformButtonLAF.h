#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The menu-bar "Perform" page switch: an accent body while on (nothing while off) under the
    caption "Perform". */
class PerformButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
