/*
 * Leaves both the background and the outline unpainted, so only the editor's text is drawn.
 */
#include "looks/TextEditorLAF.h"

void TextEditorLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void TextEditorLAF::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}
