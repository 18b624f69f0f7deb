#include "looks/PresetComboboxLAF.h"

#include "looks/LookPainting.h"

void PresetComboboxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // A preset box shows the preset's name and summary (held as properties of the box);
    // any other box its own text.
    const auto& props = box.getProperties();
    const auto name = props.contains (presetNameProperty) ? props[presetNameProperty].toString() : box.getText();
    LookPainting::drawComboBoxFace (g, width, height, name.isEmpty() ? juce::String ("Untitled") : name,
                                    props[presetSummaryProperty].toString());
}

juce::Font PresetComboboxLAF::getComboBoxFont (juce::ComboBox& box)
{
    return LookPainting::comboBoxFont (box.getHeight());
}

void PresetComboboxLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    LookPainting::hideComboBoxLabel (label);
}
