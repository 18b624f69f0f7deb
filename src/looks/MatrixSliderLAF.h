#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The vertical scroll bars of the matrix rows and the input list, made from sliders whose
    value (0..1) is the scroll position. The owner sets visibleFraction to the share of the
    content that is in view; the thumb is that long and fades when everything is in view. */
class MatrixSliderLAF : public juce::LookAndFeel_V4
{
public:
    float visibleFraction = 1.0f;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
