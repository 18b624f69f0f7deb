#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The OnLoad "Note"/"CC" switches: an accent body while on (paler while disabled) and the
    caption, greyed while disabled. */
class SwitchButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
