#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The button of the remote set-up overlay that leads to the remote app: the badge image,
    fitted into the button. */
class AppStoreButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
