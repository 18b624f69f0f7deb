#include "settings/StatusNotice.h"

#include "looks/Palette.h"

StatusNotice::StatusNotice()
{
    setName ("StatusNotice");
    setInterceptsMouseClicks (false, false);
}

void StatusNotice::setText (const juce::String& words, const juce::String& explanation)
{
    if (words == text && explanation == getTooltip())
        return;
    text = words;
    setTooltip (explanation);
    setInterceptsMouseClicks (text.isNotEmpty(), false);
    repaint();
}

void StatusNotice::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;
    g.fillAll (Palette::warning);
    g.setColour (juce::Colours::white);
    g.setFont (Fonts::regular (0.8f * (float) getHeight()));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, 0.8f);
}
