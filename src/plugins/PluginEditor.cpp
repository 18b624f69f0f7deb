/*
 * Frames every plugin editor: a rounded background inset by one pixel, then the subclass's body;
 * the editor listens to its plugin from construction until destruction.
 */
#include "plugins/PluginEditor.h"

#include "looks/Palette.h"

PluginEditor::PluginEditor (RowPlugin& p, float ratio) : widthPerHeight (ratio), plugin (p)
{
    setName (plugin.typeName);
    setAlwaysOnTop (true);
    closeButton.onCloseClicked = [this] {
        // A copy: closing may destroy this editor, and with it onClose.
        if (auto close = onClose)
            close();
    };
    addAndMakeVisible (closeButton);
    plugin.addListener (this);
}

PluginEditor::~PluginEditor()
{
    plugin.removeListener (this);
}

void PluginEditor::paint (juce::Graphics& g)
{
    const auto w = (float) juce::jmax (0, getWidth() - 2);
    const auto h = (float) juce::jmax (0, getHeight() - 2);
    g.setColour (juce::Colour (Palette::pluginBackground));
    // Corner radius scales with height: at 200 pixels it is 8.
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 0.04f * (float) getHeight());
    paintBody (g);
}
