/*
 * Delegates to the shared image-switch painter with the settings icon and "Settings" text, passing
 * the hover state through.
 */
#include "looks/SettingsButtonLAF.h"

#include "looks/LookPainting.h"

void SettingsButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool)
{
    LookPainting::drawImageSwitch (g, button, EmbeddedImages::Id::iconSettings, "Settings", shouldDrawButtonAsHighlighted);
}
