#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor that opens on a plugin value label: a rounded accent face and no outline. */
class PluginLabelEditorLAF : public juce::LookAndFeel_V4
{
public:
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};
