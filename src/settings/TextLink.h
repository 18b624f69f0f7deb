#pragma once

#include "looks/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A link of the settings page: one line of text, brighter and underlined under the mouse;
    a click runs onClick. Message thread. */
class TextLink : public juce::Button
{
public:
    explicit TextLink (const juce::String& caption) : juce::Button (caption)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setWantsKeyboardFocus (false);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        auto font = Fonts::regular (0.85f * (float) getHeight());
        if (highlighted || down)
            font.setUnderline (true);
        g.setFont (font);
        g.setColour (highlighted || down ? juce::Colours::white : Palette::dimText);
        g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centredLeft, true);
    }
};
