/*
 * Makes the combo box show nothing: an empty face, a default font and a hidden text label, so only
 * its pop-up menu appears.
 */
#include "looks/QLPComboboxLAF.h"

#include "looks/LookPainting.h"

void QLPComboboxLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font QLPComboboxLAF::getComboBoxFont (juce::ComboBox&)
{
    return {};
}

void QLPComboboxLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
