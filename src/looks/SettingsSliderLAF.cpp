#include "looks/SettingsSliderLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

namespace
{
/** Where a value lies in the slider's range, 0..1, ignoring any skew. */
float linearPosition (const juce::Slider& slider, double value)
{
    const auto range = slider.getRange();
    if (range.getLength() <= 0.0)
        return 0.0f;
    return (float) juce::jlimit (0.0, 1.0, (value - range.getStart()) / range.getLength());
}
} // namespace

void SettingsSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto w = (float) width;
    const auto h = (float) height;
    const auto corner = h / 2.0f;

    const auto track = juce::Rectangle<float> (2.0f, 1.0f, (float) slider.getWidth() - 4.0f, (float) slider.getHeight() - 2.0f);
    LookPainting::fillRounded (g, track, corner, Palette::sliderTrack);

    // The thumb's left edge travels from 0 to `travel`; with the framework's thumb indent of
    // half the height that puts the thumb flush with both ends of the slider.
    const auto& name = slider.getName();
    const auto k = name.contains ("RepeaterSlider") ? 0.1f : 0.065f;
    const auto thumbWidth = k * w;
    const auto travel = fx + w - thumbWidth + h / 2.0f;

    if ((name.contains ("Zoom") || name.contains ("Poly")) && slider.isDoubleClickReturnEnabled())
    {
        const auto markX = 0.5f * thumbWidth + linearPosition (slider, slider.getDoubleClickReturnValue()) * travel;
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb3));
        g.fillRect (juce::Rectangle<float> (markX - 0.5f, fy, 1.0f, h));
    }

    const auto thumbX = linearPosition (slider, slider.getValue()) * travel;
    LookPainting::fillRounded (g, { thumbX, fy, thumbWidth, h }, corner, Palette::sliderThumb);
}
