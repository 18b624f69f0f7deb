/*
 * Draws a close glyph sized to the button's height, fully opaque when hovered or pressed, and
 * calls onCloseClicked on a release inside the button.
 */
#include "plugins/PluginCloseButton.h"

#include "looks/Palette.h"

PluginCloseButton::PluginCloseButton()
{
    setName ("CloseButton");
    // No toggling: the button's state never flips on click.
    setClickingTogglesState (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PluginCloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat();
    if (area.isEmpty())
        return;

    g.setColour (juce::Colours::white.withAlpha (highlighted || down ? 1.0f : 0.6f));
    g.setFont (Fonts::regular (1.1f * area.getHeight()));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")), area, juce::Justification::centred, false);
}

void PluginCloseButton::mouseUp (const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseUp (e);
    // A release dragged off the button closes nothing.
    if (contains (e.getPosition()) && onCloseClicked != nullptr)
        onCloseClicked();
}
