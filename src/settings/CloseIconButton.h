#pragma once

#include "looks/EmbeddedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The round close button of a panel: the close icon, brighter under the mouse.
    Message thread. */
class CloseIconButton : public juce::Button
{
public:
    CloseIconButton() : juce::Button ("Close") { setWantsKeyboardFocus (false); }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto box = getLocalBounds().toFloat().reduced (0.2f * (float) getHeight());
        EmbeddedImages::drawFitted (g, EmbeddedImages::Id::iconPopoverClose, box, highlighted || down ? 1.0f : 0.7f);
    }
};
