/*
 * Draws a text toggle as a captioned body, control grey when off; when on its fill follows its
 * caption and its text turns from dim to white.
 */
#include "app/TextButtonLAF.h"

#include "app/LookPainting.h"
#include "app/TonoraColour.h"

void TextButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto* palette = TonoraColour::getInstance();
    if (palette == nullptr)
        return;

    const auto& caption = button.getButtonText();
    const auto on = button.getToggleState();

    auto fill = palette->control;
    if (on)
        fill = caption.contains ("Mel") ? palette->melody : caption.contains ("Low") ? palette->low : palette->accent;

    LookPainting::drawCaptionedBody (g, button.getLocalBounds(), fill, 0.27f, caption, 0.7f,
                                     on ? juce::Colours::white : palette->dimText);
}
