/*
 * Draws the selected or disabled check-box image, by toggle state, fully opaque in a centred
 * square 52% of the button's height.
 */
#include "looks/RowEnableButtonLAF.h"

#include "looks/EmbeddedImages.h"

void RowEnableButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto image = button.getToggleState() ? EmbeddedImages::Id::checkboxSelected : EmbeddedImages::Id::checkboxDisabled;
    const auto side = 0.52f * (float) button.getHeight();
    EmbeddedImages::drawFitted (g, image, button.getLocalBounds().toFloat().withSizeKeepingCentre (side, side), 1.0f);
}
