/*
 * Draws the preset combo box as a face carrying the box's current text, with a font sized from the
 * box height, and hides the framework's own text label.
 */
#include "app/PresetComboboxLAF.h"

#include "app/LookPainting.h"

void PresetComboboxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const auto name = box.getText();
    // An empty text shows as Untitled.
    LookPainting::drawComboBoxFace (g, width, height, name.isEmpty() ? juce::String ("Untitled") : name);
}

juce::Font PresetComboboxLAF::getComboBoxFont (juce::ComboBox& box)
{
    return LookPainting::comboBoxFont (box.getHeight());
}

void PresetComboboxLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
