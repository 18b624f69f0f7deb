/*
 * Fills its whole area with the translucent overlay colour, draws its one word centred in a
 * lightened accent, and passes mouse releases to onMouseUp when it is set.
 */
#include "app/StateOverlay.h"

#include "looks/Palette.h"

StateOverlay::StateOverlay (juce::String w) : word (std::move (w))
{
    // The component is named after its word, such as OffOverlay or BypassOverlay.
    setName (word + "Overlay");
}

juce::Colour StateOverlay::textColour()
{
    const auto accent = Palette::accent;
    // 0.71428573 is 5/7: a channel of 50 becomes 255 - 205 * 5/7, about 108.
    auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (float) (255 - c) * 0.71428573f); };
    return juce::Colour (lighten (accent.getRed()), lighten (accent.getGreen()), lighten (accent.getBlue()), accent.getAlpha());
}

void StateOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::overlay);
    g.setColour (textColour());
    g.setFont (Fonts::regular (50.0f));
    g.drawText (word, getLocalBounds(), juce::Justification::centred, false);
}

void StateOverlay::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp != nullptr)
        onMouseUp (e);
}
