/*
 * Draws a warning box only while its words are non-empty, and takes mouse events only then,
 * repainting whenever the words or tooltip change.
 */
#include "settings/StatusNotice.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

StatusNotice::StatusNotice()
{
    setName ("StatusNotice");
    // Empty at first, so the mouse passes through to what lies beneath.
    setInterceptsMouseClicks (false, false);
}

void StatusNotice::setText (const juce::String& words, const juce::String& explanation)
{
    // Unchanged words and tooltip skip the repaint.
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
    LookPainting::drawNotice (g, getLocalBounds(), Palette::warning, text);
}
