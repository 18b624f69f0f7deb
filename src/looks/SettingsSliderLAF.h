#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The horizontal settings sliders and the Repeater's rate slider: a pill-shaped track with a
    light thumb. A slider named "RepeaterSlider" gets a wider thumb; the zoom and poly sliders
    mark their double-click (default) value with a thin line while double-click return is on. */
class SettingsSliderLAF : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
