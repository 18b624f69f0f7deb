#include "presets/PresetDialogs.h"

#include "looks/Palette.h"

TwoLineQuestion::TwoLineQuestion (juce::String first, juce::String second)
    : firstLine (std::move (first)), secondLine (std::move (second))
{
    setSize (300, 150);
}

void TwoLineQuestion::paintMessage (juce::Graphics& g)
{
    const auto textArea = getLocalBounds().withBottom ((int) getNoArea().getY()).reduced (8, 0).toFloat();
    const auto lineHeight = juce::jmax (1.0f, getYesArea().getHeight() * 0.5f);
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (lineHeight));
    auto lines = textArea.withSizeKeepingCentre (textArea.getWidth(), lineHeight * 2.6f);
    g.drawFittedText (firstLine, lines.removeFromTop (lineHeight * 1.3f).toNearestInt(), juce::Justification::centred, 1);
    g.drawFittedText (secondLine, lines.toNearestInt(), juce::Justification::centred, 1);
}

NewPresetDialog::NewPresetDialog() : TwoLineQuestion ("Create a new, empty preset?", "Unsaved changes will be lost!") {}

SaveOverwriteDialog::SaveOverwriteDialog (const juce::String& fileName)
    : TwoLineQuestion ("Do you really want to overwrite", fileName + " ?")
{
}
