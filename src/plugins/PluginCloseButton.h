#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "×" in the corner of every plugin editor. It closes the editor on mouse-up over it,
    like the click on the dimmed background. Message thread. */
class PluginCloseButton : public juce::ToggleButton
{
public:
    PluginCloseButton();

    /** Called on a mouse-up over the button. */
    std::function<void()> onCloseClicked;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginCloseButton)
};
