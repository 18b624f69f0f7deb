/*
 * Gives every row plugin its rounded background, its close button wiring, and output and change
 * callbacks that are called only when set.
 */
#include "plugins/Plugin.h"

#include "looks/Palette.h"

Plugin::Plugin (const juce::String& type, int row) : typeName (type), rowIndex (row)
{
    setName ("Plugin");
    setAlwaysOnTop (true);
    closeButton.onCloseClicked = [this] {
        if (onClose != nullptr)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

Plugin::~Plugin() = default;

void Plugin::paint (juce::Graphics& g)
{
    // Inset by 1 pixel on each side and clamped at zero for tiny sizes. The corner radius is 4% of
    // the height: 2 for a plugin 50 pixels high.
    const auto w = (float) juce::jmax (0, getWidth() - 2);
    const auto h = (float) juce::jmax (0, getHeight() - 2);
    g.setColour (juce::Colour (Palette::pluginBackground));
    g.fillRoundedRectangle (1.0f, 1.0f, w, h, 0.04f * (float) getHeight());
    paintPlugin (g);
}

void Plugin::emit (juce::MidiMessage& message)
{
    if (onOutput != nullptr)
        onOutput (message, rowIndex);
}

void Plugin::notifyChanged()
{
    if (onChanged != nullptr)
        onChanged();
}
