/*
 * Fills its whole area with the palette's overlay colour and passes each mouse release to
 * onMouseUp when one is set.
 */
#include "plugins/PluginBackgroundOverlay.h"

#include "app/TonoraColour.h"

PluginBackgroundOverlay::PluginBackgroundOverlay (Plugin* p) : plugin (p)
{
    setName ("PluginBackgroundOverlay");
}

void PluginBackgroundOverlay::paint (juce::Graphics& g)
{
    if (auto* palette = TonoraColour::getInstance())
        g.fillAll (palette->overlay);
}

void PluginBackgroundOverlay::mouseUp (const juce::MouseEvent&)
{
    if (onMouseUp != nullptr)
        onMouseUp();
}
