#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Dims the whole main component while a modal question (quit) is open. */
class MainWindowCoverMask : public juce::Component
{
public:
    MainWindowCoverMask() { setInterceptsMouseClicks (true, false); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0x24272b).withAlpha ((juce::uint8) 0x99)); }
};
