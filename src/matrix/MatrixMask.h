#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Covers the matrix's footer, so that rows scrolled below the grid's band do not show
    there, and names the voice selector: "VOICES". Message thread. */
class MatrixMask : public juce::Component
{
public:
    MatrixMask();

    /** Where the caption goes, in the mask's coordinates. */
    void setCaptionArea (juce::Rectangle<int> area);

    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<int> captionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixMask)
};
