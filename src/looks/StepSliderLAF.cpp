#include "looks/StepSliderLAF.h"

#include "looks/Palette.h"

void StepSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider::SliderStyle,
                                      juce::Slider& slider)
{
    constexpr float frame = 4.0f;
    const auto bounds = slider.getLocalBounds().toFloat();
    g.setColour (juce::Colour (Palette::pluginPanel));
    g.fillRect (bounds);

    // The bar fills the whole inside of the frame at the maximum, not just the framework's
    // thumb travel, so the lowest step shows no bar at all.
    auto bar = bounds.reduced (frame);
    const auto proportion = (float) juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue()));
    bar = slider.isHorizontal() ? bar.removeFromLeft (proportion * bar.getWidth())
                                : bar.removeFromBottom (proportion * bar.getHeight());
    g.setColour (Palette::accent);
    g.fillRect (bar);

    g.setColour (juce::Colour (Palette::pluginBackground));
    g.drawRect (bounds, frame);
}
