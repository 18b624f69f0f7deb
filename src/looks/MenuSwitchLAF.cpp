/*
 * Connects the two menu-bar switch looks to the shared painters. PageSwitchLAF passes its stored
 * caption and corner fraction to drawPageSwitch. ImageSwitchLAF chooses its on or off image from
 * the toggle state and passes it to drawImageSwitch. The highlighted flag drives the hover
 * brightness, and the pressed flag is ignored.
 */
#include "looks/MenuSwitchLAF.h"

#include "looks/LookPainting.h"

PageSwitchLAF::PageSwitchLAF (juce::String text, float corner) : caption (std::move (text)), cornerFraction (corner) {}

void PageSwitchLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    LookPainting::drawPageSwitch (g, button, caption, cornerFraction, shouldDrawButtonAsHighlighted);
}

ImageSwitchLAF::ImageSwitchLAF (juce::String text, EmbeddedImages::Id on, EmbeddedImages::Id off)
    : caption (std::move (text)), imageWhenOn (on), imageWhenOff (off)
{
}

void ImageSwitchLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    LookPainting::drawImageSwitch (g, button, button.getToggleState() ? imageWhenOn : imageWhenOff, caption,
                                   shouldDrawButtonAsHighlighted);
}
