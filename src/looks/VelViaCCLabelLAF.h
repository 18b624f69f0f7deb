#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Repeater's controller-number label: a plugin value label in the bold font that fades
    to a faint face and dim text while it (or anything it sits in) is disabled. */
class VelViaCCLabelLAF : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
