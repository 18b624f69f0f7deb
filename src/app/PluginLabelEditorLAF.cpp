/*
 * Fills a plugin label's text editor with the accent colour as a rounded box and draws no outline
 * around it.
 */
#include "app/PluginLabelEditorLAF.h"

#include "app/LookPainting.h"
#include "app/TonoraColour.h"

void PluginLabelEditorLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    if (auto* palette = TonoraColour::getInstance())
        LookPainting::fillRounded (g, juce::Rectangle<int> (width, height).toFloat(), 0.15f * (float) height, palette->accent);
}

// Left empty so the editor shows only the rounded fill, with no frame.
void PluginLabelEditorLAF::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}
