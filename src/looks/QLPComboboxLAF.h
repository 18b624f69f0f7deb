#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The quick-load slot's menu box: the box itself stays invisible (the slot draws its own face)
    and only its pop-up menu shows. */
class QLPComboboxLAF : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
