#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of a check list: a tick box and a name, as the input list shows every device
    and the settings page shows the loopback switch.

    The row is a view: its tick is set from the owner's model (setTicked, without telling
    anyone) and a click only asks the owner (onClicked), which changes the model and sets the
    tick back. Only the left part given by clickableFraction reacts to a click (the loopback
    row reacts on its left 35 % only); an ordinary row passes the mouse wheel to its list,
    a row that does not fill its list (clickableFraction below 1) ignores the wheel.
    Message thread. */
class CheckRow : public juce::Component
{
public:
    CheckRow (juce::String name, float clickableFraction = 1.0f);

    const juce::String& getItemName() const noexcept { return itemName; }
    bool isTicked() const noexcept { return ticked; }
    /** Shows the tick; repaints when it changed. */
    void setTicked (bool shouldBeTicked);

    /** Where a click toggles, in the row's coordinates. */
    juce::Rectangle<float> getClickableArea() const;

    /** A mouse release inside the clickable area. */
    std::function<void()> onClicked;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    const juce::String itemName;
    const float clickableFraction;
    bool ticked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckRow)
};
