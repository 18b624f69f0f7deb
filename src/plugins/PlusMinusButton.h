#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A step button of the plugin editors: "+", "-", "+12" or "-12" (index 0..3), drawn on a
    grey rounded face. Its toggle state says whether it can act: while off, the glyph is
    dimmed (the Repeater turns "+" off at 32 steps and "-" at one). Message thread. */
class PlusMinusButton : public juce::ToggleButton
{
public:
    explicit PlusMinusButton (int index);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlusMinusButton)
};
