#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A dimming layer with one word in the middle, shown while the program is switched off
    ("Off") or in bypass ("Bypass"). A mouse release on it calls onMouseUp. */
class StateOverlay : public juce::Component
{
public:
    explicit StateOverlay (juce::String word);

    std::function<void (const juce::MouseEvent&)> onMouseUp;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The accent colour lightened for the word: each of red, green and blue moved 2/7 of
        the way to 255. */
    static juce::Colour textColour();

private:
    const juce::String word;
};

class BypassOverlay : public StateOverlay
{
public:
    BypassOverlay() : StateOverlay ("Bypass") {}
};

class OffOverlay : public StateOverlay
{
public:
    OffOverlay() : StateOverlay ("Off") {}
};
