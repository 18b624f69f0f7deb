/*
 * Draws a toggle button as a rounded square, accent when on and control grey when off, with an
 * embedded image centred on it; nothing is drawn until setImage has chosen an image.
 */
#include "app/PowerButtonLAF.h"

#include "app/LookPainting.h"
#include "app/TonoraColour.h"

void PowerButtonLAF::setImage (EmbeddedImages::Id newImage)
{
    image = newImage;
}

void PowerButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                       bool)
{
    auto* palette = TonoraColour::getInstance();
    // With no palette after shutdown, or no image set yet, the button stays unpainted.
    if (palette == nullptr || ! image.has_value())
        return;

    const auto inner = LookPainting::innerRect (button.getLocalBounds());
    LookPainting::fillRounded (g, inner, 0.21f * inner.getWidth(),
                               button.getToggleState() ? palette->accent : palette->control);

    // The image takes 60% of the shorter side: a 40 by 30 inner area gets an 18-pixel square, at
    // full opacity when hovered and half otherwise.
    const auto side = 0.6f * juce::jmin (inner.getWidth(), inner.getHeight());
    EmbeddedImages::drawFitted (g, *image, inner.withSizeKeepingCentre (side, side),
                                shouldDrawButtonAsHighlighted ? 1.0f : 0.5f);
}
