/*
 * Paints the combo box with the shared preset-box face and the box's own text, without a summary,
 * sizes the font from the box height, and gives the built-in label no size.
 */
#include "looks/GeneralComboboxLAF.h"

#include "looks/LookPainting.h"

void GeneralComboboxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    LookPainting::drawComboBoxFace (g, width, height, box.getText());
}

juce::Font GeneralComboboxLAF::getComboBoxFont (juce::ComboBox& box)
{
    return LookPainting::comboBoxFont (box.getHeight());
}

void GeneralComboboxLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
