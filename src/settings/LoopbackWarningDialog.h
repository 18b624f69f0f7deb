#pragma once

#include "looks/ButtonDialog.h"

/** The caution shown when the user switches the loopback input on: what goes out of the
    program may come back in through it. One "OK" button; Return also closes it.
    Message thread. */
class LoopbackWarningDialog : public ButtonDialog
{
public:
    static constexpr const char* title = "Loopback Warning";
    static constexpr const char* heading = "Caution!";
    static constexpr const char* subheading = "Loopback feature activated";
    static constexpr const char* message = "By activating the Loopback port it is possible to create MIDI feedback loops "
                                           "with Partivox. When Partivox notices its own output coming back in, it "
                                           "switches the loopback input off again. Only use this feature if you know "
                                           "what you are doing.";
    /** The dialog window's background. */
    static juce::Colour windowColour() { return juce::Colour (0xff2e3846); }

    LoopbackWarningDialog();

    void resized() override;

    /** Shows the dialog modally, centred on a component; returns when it closes. */
    static void show (juce::Component* centreAround);

protected:
    void paintMessage (juce::Graphics&) override;
    void paintButton (juce::Graphics&, int index, juce::Rectangle<float> area, bool hovered, const juce::String& text) override;
};
