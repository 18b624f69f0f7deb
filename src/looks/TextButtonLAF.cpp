/*
 * Draws the toggle as a captioned body whose fill and text colour follow the toggle state.
 */
#include "looks/TextButtonLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void TextButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto& caption = button.getButtonText();
    const auto on = button.getToggleState();

    auto fill = Palette::control;
    if (on)
        fill = caption.contains ("Mel") ? Palette::melody : caption.contains ("Low") ? Palette::low : Palette::accent;

    LookPainting::drawCaptionedBody (g, button.getLocalBounds(), fill, 0.27f, caption, 0.7f,
                                     on ? juce::Colours::white : Palette::dimText);
}
