/*
 * Paints a slider as a scroll bar: a rounded track inset slightly from the slider, and a white
 * thumb whose length is visibleFraction of the height and whose top follows the value clamped to
 * 0..1.
 */
#include "looks/MatrixSliderLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void MatrixSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                        juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto corner = 0.3f * w;
    const auto track = juce::Rectangle<float> (1.0f, 2.0f, (float) slider.getWidth() - 2.0f, (float) slider.getHeight() - 4.0f);
    LookPainting::fillRounded (g, track, corner, Palette::bar);

    const auto fraction = juce::jlimit (0.0f, 1.0f, visibleFraction);
    const auto length = fraction * h;
    const auto position = (float) juce::jlimit (0.0, 1.0, slider.getValue());
    // For example, with a height of 100, a width of 10 (corner 3) and a fraction of 0.25, the
    // thumb is 25 long and a value of 1 puts its top at 78.
    const auto top = position * (h - length + corner);
    // When the whole content is in view, the thumb is drawn in a fainter white.
    const auto alpha = (juce::uint8) (fraction >= 1.0f ? 0x26 : 0x7f);
    LookPainting::fillRounded (g, track.withY (top).withHeight (length), corner, juce::Colours::white.withAlpha (alpha));
}
