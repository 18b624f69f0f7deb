#include "matrix/PluginBackgroundOverlay.h"

#include "looks/Palette.h"

PluginBackgroundOverlay::PluginBackgroundOverlay (Plugin* p) : plugin (p)
{
    setName ("PluginBackgroundOverlay");
}

void PluginBackgroundOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::overlay);
}

void PluginBackgroundOverlay::mouseUp (const juce::MouseEvent&)
{
    if (onMouseUp != nullptr)
        onMouseUp();
}
