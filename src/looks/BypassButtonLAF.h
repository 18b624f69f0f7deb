#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The menu-bar "Bypass" switch: a body in the accent colour when on, the control colour when
    off, with the bypass image (filled when on) before the caption. */
class BypassButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
