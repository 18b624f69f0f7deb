#include "app/StateOverlay.h"

#include "app/TonoraColour.h"

StateOverlay::StateOverlay (juce::String w) : word (std::move (w))
{
    setName (word + "Overlay");
}

juce::Colour StateOverlay::textColour()
{
    auto* palette = TonoraColour::getInstance();
    const auto accent = palette != nullptr ? palette->accent : juce::Colour (0xff3281f0);
    auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (float) (255 - c) * 0.71428573f); };
    return juce::Colour (lighten (accent.getRed()), lighten (accent.getGreen()), lighten (accent.getBlue()), accent.getAlpha());
}

void StateOverlay::paint (juce::Graphics& g)
{
    auto* palette = TonoraColour::getInstance();
    g.fillAll (palette != nullptr ? palette->overlay : juce::Colour (0x7f000000));
    g.setColour (textColour());
    g.setFont (TonoraColour::fontAtHeight (false, 50.0f));
    g.drawText (word, getLocalBounds(), juce::Justification::centred, false);
}

void StateOverlay::mouseUp (const juce::MouseEvent& e)
{
    if (onMouseUp != nullptr)
        onMouseUp (e);
}
