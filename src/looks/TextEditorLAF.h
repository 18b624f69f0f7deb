#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The settings page's value editors: only the text shows, on whatever lies behind the editor. */
class TextEditorLAF : public juce::LookAndFeel_V4
{
public:
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};
