#pragma once

#include "looks/EmbeddedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The menu-bar power switch: a rounded body in the accent colour when on and the control
    colour when off, with the power image on it. Nothing is drawn until the owner has
    chosen the image, so the switch never shows without its symbol. */
class PowerButtonLAF : public juce::LookAndFeel_V4
{
public:
    void setImage (EmbeddedImages::Id newImage);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

private:
    std::optional<EmbeddedImages::Id> image;
};
