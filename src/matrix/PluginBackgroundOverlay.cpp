#include "matrix/PluginBackgroundOverlay.h"

#include "looks/Palette.h"

PluginBackgroundOverlay::PluginBackgroundOverlay()
{
    setName ("PluginBackgroundOverlay");
}

void PluginBackgroundOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::overlay);
}

void PluginBackgroundOverlay::mouseUp (const juce::MouseEvent&)
{
    if (auto callback = onMouseUp) // a copy: the call may delete this layer
        callback();
}
