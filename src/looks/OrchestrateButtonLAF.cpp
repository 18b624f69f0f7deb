/*
 * Paints the Orchestrate page switch through drawPageSwitch, with a corner of 0.06 of the inner
 * height.
 */
#include "looks/OrchestrateButtonLAF.h"

#include "looks/LookPainting.h"

void OrchestrateButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    LookPainting::drawPageSwitch (g, button, "Orchestrate", 0.06f, shouldDrawButtonAsHighlighted);
}
