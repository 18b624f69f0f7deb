#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Repeater's step sliders: an accent bar that grows from the bottom (from the left when
    horizontal) with the step's value, inside a thick frame in the plugin background colour. */
class StepSliderLAF : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
