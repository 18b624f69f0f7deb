/*
 * Draws each label it styles through the shared plugin-label painter, with the plugin panel
 * colour, white and the label's own font.
 */
#include "app/PluginLabelLAF.h"

#include "app/LookPainting.h"
#include "app/TonoraColour.h"

void PluginLabelLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LookPainting::drawPluginLabel (g, label, juce::Colour (TonoraColour::pluginPanel), juce::Colours::white,
                                   getLabelFont (label));
}
