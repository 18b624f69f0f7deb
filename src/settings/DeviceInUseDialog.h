#pragma once

#include "looks/ButtonDialog.h"

/** Says that a ticked MIDI input could not be opened because another application holds it,
    with one "OK" button (Return also closes it). Message thread. */
class DeviceInUseDialog : public ButtonDialog
{
public:
    static constexpr const char* title = "Unable to activate Input";
    static constexpr const char* message = "This device is already in use by another application and does not support "
                                           "being used across multiple applications.\n\nDeactivate the device in the "
                                           "other application to use it in Partivox.";

    DeviceInUseDialog();

    void resized() override;

    /** Shows the dialog modally, centred on a component; returns when it closes. */
    static void show (juce::Component* centreAround);

protected:
    void paintMessage (juce::Graphics&) override;
    void paintButton (juce::Graphics&, int index, juce::Rectangle<float> area, bool hovered, const juce::String& text) override;
};
