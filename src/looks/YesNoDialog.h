#pragma once

#include "looks/ButtonDialog.h"

/** A small question with "No" on the left and "Yes" on the right in the bottom third.
    A click on "Yes" or the Return key confirms; a click on "No" declines; both close the
    dialog window that holds it. Escape is left to the window, which closes (declining).
    Message thread. */
class YesNoDialog : public ButtonDialog
{
public:
    YesNoDialog();

    /** Called when the user confirms. */
    std::function<void()> onYes;

    void resized() override;

    juce::Rectangle<float> getYesArea() const { return getButtonArea (yesButton); }
    juce::Rectangle<float> getNoArea() const { return getButtonArea (noButton); }
    bool isYesHovered() const { return isButtonHovered (yesButton); }
    bool isNoHovered() const { return isButtonHovered (noButton); }

    /** Shows the dialog modally in a dialog window and returns whether the user confirmed.
        Runs a nested modal loop. */
    static bool ask (std::unique_ptr<YesNoDialog> dialog, const juce::String& title, juce::Component* centreAround);

protected:
    /** Draws the question above the buttons, on the dialog's background. */
    virtual void paintQuestion (juce::Graphics&) = 0;

private:
    static constexpr int noButton = 0, yesButton = 1;

    void paintMessage (juce::Graphics&) override;
};
