#include "perform/SlotMenuBox.h"

SlotMenuBox::SlotMenuBox() : juce::ComboBox ("SlotMenuBox")
{
    addItem ("Assign existing preset", assignExistingId);
    addItem ("Create new preset", createNewId);
    addSeparator();
    addItem ("Clear Slot", clearSlotId);

    // A click hands the keyboard focus to the main window, whose shortcuts need it.
    setWantsKeyboardFocus (false);
    // The box draws nothing, so hovering it has nothing to repaint.
    setRepaintsOnMouseActivity (false);

    onChange = [this]
    {
        const auto index = getSelectedItemIndex();
        if (index < 0)
            return;
        // Cleared at once, so the same item can be chosen again.
        setSelectedId (0, juce::dontSendNotification);
        if (onMenuItem != nullptr)
            onMenuItem (index);
    };
}

void SlotMenuBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        leftPressed = false;
        if (isPopupActive())
            hidePopup();
        else
            showPopup();
        return;
    }
    leftPressed = e.mods.isLeftButtonDown();
}

void SlotMenuBox::mouseDrag (const juce::MouseEvent& e)
{
    if (leftPressed && onSwipe != nullptr)
        onSwipe (e.getDistanceFromDragStartX());
}

void SlotMenuBox::mouseUp (const juce::MouseEvent& e)
{
    if (!std::exchange (leftPressed, false))
        return;

    // The second press of a double click belongs to the double click, not to a new load.
    const bool isClick = std::abs (e.getDistanceFromDragStartX()) <= clickTolerance &&
                         std::abs (e.getDistanceFromDragStartY()) <= clickTolerance && e.getNumberOfClicks() == 1;
    if (isClick && onClick != nullptr)
        onClick();
    if (onSwipeEnd != nullptr)
        onSwipeEnd();
}

void SlotMenuBox::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        setSelectedId (assignExistingId, juce::sendNotificationAsync);
}
