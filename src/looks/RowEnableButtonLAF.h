#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The OnLoad row enable buttons: the ticked or the dimmed check box, in a centred square
    about half the button's height. */
class RowEnableButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
