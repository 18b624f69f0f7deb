#pragma once

#include "looks/EmbeddedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The menu bar's page switches ("Orchestrate", "Perform"): an accent body while on (its
    corner a fraction of the inner height), nothing while off, under the caption. */
class PageSwitchLAF : public juce::LookAndFeel_V4
{
public:
    PageSwitchLAF (juce::String caption, float cornerFraction);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

private:
    const juce::String caption;
    const float cornerFraction;
};

/** The menu bar's switches with an image before the caption ("Bypass", "Settings"): a body
    in the accent colour when on and the control colour when off. */
class ImageSwitchLAF : public juce::LookAndFeel_V4
{
public:
    ImageSwitchLAF (juce::String caption, EmbeddedImages::Id imageWhenOn, EmbeddedImages::Id imageWhenOff);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

private:
    const juce::String caption;
    const EmbeddedImages::Id imageWhenOn, imageWhenOff;
};
