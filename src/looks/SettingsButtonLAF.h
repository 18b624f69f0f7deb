#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The menu-bar "Settings" switch: drawn like the bypass switch, with the settings image. */
class SettingsButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
