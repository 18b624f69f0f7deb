/*
 * Hides the box's text label whenever the box positions it.
 */
#include "plugins/PluginFieldMenuLAF.h"

#include "app/LookPainting.h"

void PluginFieldMenuLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
