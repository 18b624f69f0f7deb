/*
 * Fills the whole mask with the bar colour and, once a caption area has been set, draws the
 * "VOICES" caption right-aligned inside that area.
 */
#include "matrix/MatrixMask.h"

#include "looks/Palette.h"

MatrixMask::MatrixMask()
{
    setName ("MatrixMask");
}

void MatrixMask::setCaptionArea (juce::Rectangle<int> area)
{
    captionArea = area;
    repaint();
}

void MatrixMask::paint (juce::Graphics& g)
{
    g.fillAll (Palette::bar);
    // The caption area starts empty, so until setCaptionArea is called only the fill is painted.
    if (captionArea.isEmpty())
        return;
    // In the colour and font of the window's column headers.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    // The font scales with the caption area: a 40 px tall area gives an 18 px bold font.
    g.setFont (Fonts::bold (0.45f * (float) captionArea.getHeight()));
    g.drawText ("VOICES", captionArea, juce::Justification::centredRight, false);
}
