/*
 * Draws a captioned body that is filled only while toggled on; its fill and text colours depend on
 * whether the button is enabled.
 */
#include "looks/SwitchButtonLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void SwitchButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                        bool)
{
    const auto enabled = button.isEnabled();
    // An empty optional passes no fill while the button is off.
    std::optional<juce::Colour> fill;
    if (button.getToggleState())
        fill = enabled ? Palette::accent : Palette::accent.withAlpha ((juce::uint8) 0x99);

    // Enabled text brightens on hover; disabled text keeps the disabled colour.
    LookPainting::drawCaptionedBody (g, button.getLocalBounds(), fill, 0.08f, button.getButtonText(), 0.8f,
                                     enabled ? LookPainting::hoverWhite (shouldDrawButtonAsHighlighted)
                                             : Palette::disabledText);
}
