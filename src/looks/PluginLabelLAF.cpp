/*
 * Hands label painting to the shared plugin-label painter with the panel colour, white text and
 * the label's own font.
 */
#include "looks/PluginLabelLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void PluginLabelLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LookPainting::drawPluginLabel (g, label, juce::Colour (Palette::pluginPanel), juce::Colours::white,
                                   getLabelFont (label));
}
