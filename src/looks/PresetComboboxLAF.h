#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main preset box and the plugin preset boxes: a rounded face with the preset's name,
    "Untitled" while no preset is loaded, and a drop-down arrow. */
class PresetComboboxLAF : public juce::LookAndFeel_V4
{
public:
    /** Properties of the combo box that name the shown preset and its summary. */
    static inline const juce::Identifier presetNameProperty { "presetName" };
    static inline const juce::Identifier presetSummaryProperty { "presetSummary" };

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
