#pragma once

#include "looks/ButtonDialog.h"

/** Tells why a preset could not be renamed (the reason the slot gave), with one "OK"
    button; Return also closes it. Message thread. */
class RenameRefusedDialog : public ButtonDialog
{
public:
    static constexpr const char* title = "Unable to rename preset";

    explicit RenameRefusedDialog (juce::String reason);

    const juce::String& getReason() const noexcept { return reason; }

    void resized() override;

    /** Shows the dialog modally, centred on a component; returns when it closes. */
    static void show (const juce::String& reason, juce::Component* centreAround);

protected:
    void paintMessage (juce::Graphics&) override;

private:
    const juce::String reason;
};
