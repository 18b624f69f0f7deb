#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plugin value labels: a rounded face in the plugin panel colour with the value centred
    in white (hidden while the value is being typed), outlined in the accent colour under the mouse. */
class PluginLabelLAF : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
