/*
 * Hides the box's text label so that nothing of the box itself shows over the slot.
 */
#include "looks/PluginSlotMenuLAF.h"

#include "looks/LookPainting.h"

void PluginSlotMenuLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
