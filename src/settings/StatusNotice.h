#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A short warning in the menu bar, under the update notice: nothing while all is well;
    otherwise a box with the words ("No JACK server") and, as its tooltip, what it means.
    Message thread. */
class StatusNotice : public juce::Component, public juce::SettableTooltipClient
{
public:
    StatusNotice();

    /** Shows these words, or nothing when they are empty; the explanation goes in the tooltip. */
    void setText (const juce::String& words, const juce::String& explanation = {});
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusNotice)
};
