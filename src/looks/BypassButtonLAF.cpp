/*
 * Draws the menu-bar bypass switch by choosing an image from the toggle state and handing the
 * drawing to a shared image-switch painter.
 */
#include "looks/BypassButtonLAF.h"

#include "looks/LookPainting.h"

void BypassButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                        bool)
{
    // The highlight flag is passed on, while the pressed state is ignored.
    const auto image = button.getToggleState() ? EmbeddedImages::Id::iconBypassOn : EmbeddedImages::Id::iconBypassOff;
    LookPainting::drawImageSwitch (g, button, image, "Bypass", shouldDrawButtonAsHighlighted);
}
