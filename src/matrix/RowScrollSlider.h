#pragma once

#include "looks/MatrixSliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The scroll bar of the matrix rows: a vertical slider whose value 0 .. 1 runs from the top
    (first row in view) to the bottom (last row in view), drawn as a thumb as long as the
    share of rows in view. Message thread. */
class RowScrollSlider : public juce::Slider
{
public:
    RowScrollSlider() : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
    {
        setName ("RowScrollSlider");
        setRange (0.0, 1.0);
        setLookAndFeel (&look);
    }

    ~RowScrollSlider() override { setLookAndFeel (nullptr); }

    void setVisibleFraction (float fraction)
    {
        if (look.visibleFraction == fraction)
            return;
        look.visibleFraction = fraction;
        repaint();
    }

    // A vertical slider's value grows upwards; this one grows downwards, as the rows scroll.
    double proportionOfLengthToValue (double proportion) override
    {
        return juce::Slider::proportionOfLengthToValue (1.0 - proportion);
    }
    double valueToProportionOfLength (double value) override { return 1.0 - juce::Slider::valueToProportionOfLength (value); }

private:
    MatrixSliderLAF look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowScrollSlider)
};
