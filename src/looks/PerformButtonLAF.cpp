/*
 * Paints the Perform page switch through drawPageSwitch, with a corner of 0.08 of the inner
 * height.
 */
#include "looks/PerformButtonLAF.h"

#include "looks/LookPainting.h"

void PerformButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    LookPainting::drawPageSwitch (g, button, "Perform", 0.08f, shouldDrawButtonAsHighlighted);
}
