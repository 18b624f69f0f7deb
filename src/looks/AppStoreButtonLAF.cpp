/*
 * Draws the remote app badge image fitted into the whole button, ignoring highlight and pressed
 * states.
 */
#include "looks/AppStoreButtonLAF.h"

#include "looks/EmbeddedImages.h"

void AppStoreButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    EmbeddedImages::drawFitted (g, EmbeddedImages::Id::remoteAppBadge, button.getLocalBounds().toFloat(), 1.0f);
}
