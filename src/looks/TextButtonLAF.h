#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The matrix voice buttons and the "Mel"/"Low" split buttons. When on, a button is drawn in
    the colour of what it stands for: the upper split ("Mel"), the lower split ("Low") or,
    for anything else, the accent colour. */
class TextButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
