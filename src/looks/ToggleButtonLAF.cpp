/*
 * Picks the on or off radio image by toggle state and fits it into the whole button, fully opaque.
 */
#include "looks/ToggleButtonLAF.h"

#include "looks/EmbeddedImages.h"

void ToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto image = button.getToggleState() ? EmbeddedImages::Id::radioButtonOn : EmbeddedImages::Id::radioButtonOff;
    EmbeddedImages::drawFitted (g, image, button.getLocalBounds().toFloat(), 1.0f);
}
