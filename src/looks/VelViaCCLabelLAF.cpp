#include "looks/VelViaCCLabelLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void VelViaCCLabelLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // isEnabled() is false as soon as any parent is disabled, which is what should dim the label.
    const auto enabled = label.isEnabled();
    const auto innerHeight = LookPainting::innerRect (label.getLocalBounds()).getHeight();
    LookPainting::drawPluginLabel (g, label, enabled ? juce::Colour (Palette::pluginPanel) : juce::Colour (0x12eff0f1),
                                   enabled ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0x66),
                                   Fonts::bold (0.8f * innerHeight));
}
