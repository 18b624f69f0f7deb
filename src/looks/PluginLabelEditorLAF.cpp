/*
 * Paints the label editor as a rounded accent face and leaves out the framework's outline.
 */
#include "looks/PluginLabelEditorLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void PluginLabelEditorLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // Corner radius scales with height: a 20-pixel editor gets 3-pixel corners.
    LookPainting::fillRounded (g, juce::Rectangle<int> (width, height).toFloat(), 0.15f * (float) height, Palette::accent);
}

void PluginLabelEditorLAF::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}
