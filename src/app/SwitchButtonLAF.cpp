/*
 * Draws a switch as a captioned body, filled with the accent when on and given no fill when off;
 * its text is the hover white when enabled and the disabled grey otherwise.
 */
#include "app/SwitchButtonLAF.h"

#include "app/LookPainting.h"
#include "app/TonoraColour.h"

void SwitchButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                        bool)
{
    auto* palette = TonoraColour::getInstance();
    if (palette == nullptr)
        return;

    const auto enabled = button.isEnabled();
    std::optional<juce::Colour> fill;
    if (button.getToggleState())
        fill = enabled ? palette->accent : palette->accent.withAlpha ((juce::uint8) 0x99);

    LookPainting::drawCaptionedBody (g, button.getLocalBounds(), fill, 0.08f, button.getButtonText(), 0.8f,
                                     enabled ? LookPainting::hoverWhite (shouldDrawButtonAsHighlighted)
                                             : palette->disabledText);
}
