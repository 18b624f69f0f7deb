/*
 * Draws the power switch only after setImage has chosen an image; until then the toggle paints
 * nothing at all.
 */
#include "looks/PowerButtonLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void PowerButtonLAF::setImage (EmbeddedImages::Id newImage)
{
    image = newImage;
}

void PowerButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                       bool)
{
    if (! image.has_value())
        return;

    const auto inner = LookPainting::innerRect (button.getLocalBounds());
    LookPainting::fillRounded (g, inner, 0.21f * inner.getWidth(),
                               button.getToggleState() ? Palette::accent : Palette::control);

    // The image fills a centred square 60% of the inner rectangle's shorter side and stays at half
    // opacity unless the mouse is over it.
    const auto side = 0.6f * juce::jmin (inner.getWidth(), inner.getHeight());
    EmbeddedImages::drawFitted (g, *image, inner.withSizeKeepingCentre (side, side),
                                shouldDrawButtonAsHighlighted ? 1.0f : 0.5f);
}
