#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <utility>

/** The invisible box that covers a quick-load slot and answers the pointer on it. Its
    pop-up menu ("Assign existing preset", "Create new preset", "Clear Slot") opens with the
    right button, and a right click while it is open closes it; a double click chooses
    "Assign existing preset" at once. A left press and release that stays within
    clickTolerance pixels on both axes is a click; any other move is a swipe, reported as
    it goes and when it ends. The box never takes the keyboard focus: a click on it hands
    the focus to the main window, whose shortcuts need it. Message thread. */
class SlotMenuBox : public juce::ComboBox
{
public:
    /** The largest move, in pixels on either axis, from press to release that still counts as a click. */
    static constexpr int clickTolerance = 4;

    /** The menu items' ids, in menu order. */
    static constexpr int assignExistingId = 1, createNewId = 2, clearSlotId = 3;

    SlotMenuBox();

    /** A click: the left button went down and up without moving further than the tolerance. */
    std::function<void()> onClick;
    /** The pointer moved sideways by `offset` pixels since the left press. */
    std::function<void (int offset)> onSwipe;
    /** The left button went up, after a click or any move: the swipe, if any, ends. */
    std::function<void()> onSwipeEnd;
    /** A menu item was chosen: its index among the items (0, 1, 2; the separator does not count). */
    std::function<void (int itemIndex)> onMenuItem;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** The wheel neither scrolls the menu's choice nor turns the page. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

private:
    bool leftPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotMenuBox)
};
