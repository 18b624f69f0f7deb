#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The OnLoad preset box: the same face as the preset boxes, showing the text as it is (no
    placeholder when empty). */
class GeneralComboboxLAF : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
