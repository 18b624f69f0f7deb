#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A soft shadow along an edge of the matrix's rows: dark at the edge, fading away from it.
    Decoration only; clicks pass through. Message thread. */
class ShadowStrip : public juce::Component
{
public:
    /** darkAtTop: the shadow falls from the strip's top edge (else from its bottom edge). */
    explicit ShadowStrip (bool darkAtTop) : fromTop (darkAtTop)
    {
        setName ("ShadowStrip");
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        const auto dark = juce::Colours::black.withAlpha (0.5f);
        const auto clear = juce::Colours::black.withAlpha (0.0f);
        g.setGradientFill (
            juce::ColourGradient::vertical (fromTop ? dark : clear, area.getY(), fromTop ? clear : dark, area.getBottom()));
        g.fillRect (area);
    }

private:
    const bool fromTop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShadowStrip)
};
