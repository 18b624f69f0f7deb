#pragma once

#include "perform/QuickLoadSlot.h"
#include "perform/SlotMenuBox.h"
#include "perform/SlotNameLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One quick-load slot on the perform page: draws the slot as its model stands (empty,
    assigned, selected, waiting for the keys; a slot whose file is missing looks empty) and
    hands the gestures on it to the model: a click loads, the menu assigns, creates or clears,
    a double click on the name renames. Swipes go to the page.

    It learns of every change through the slot's own notification and repaints only itself.
    A change reported off the message thread is posted to it first, so no other thread ever
    touches the component. Message thread. */
class QuickLoadSlotView : public juce::Component, private juce::AsyncUpdater
{
public:
    /** The menu box's look (invisible box, the framework's pop-up menu), shared by the page. */
    QuickLoadSlotView (QuickLoadSlot& slot, juce::LookAndFeel& menuLook);
    ~QuickLoadSlotView() override;

    /** Set by the page: the pointer moved sideways by `offset` pixels since a press on the slot. */
    std::function<void (int offset)> onSwipe;
    /** Set by the page: the press ended. */
    std::function<void()> onSwipeEnd;
    /** Set by the page: a new name was refused; the reason is in words for the user. */
    std::function<void (const juce::String& reason)> onRenameRefused;

    /** What the slot shows, read from the model each time it is asked (as paint does). */
    struct Face
    {
        enum class Look
        {
            empty,
            assigned,
            selected
        };

        Look look = Look::empty;
        /** A load waits for the keys to come up (drawn as an inner outline). */
        bool waiting = false;
        /** The slot's number, 1..100. */
        juce::String number;
        juce::String name, description, instruments;
    };
    Face getFace() const;

    QuickLoadSlot& getSlot() noexcept { return slot; }
    SlotMenuBox& getMenuBox() noexcept { return menuBox; }
    SlotNameLabel& getNameLabel() noexcept { return nameLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void handleAsyncUpdate() override;
    void rename (const juce::String& newName);

    QuickLoadSlot& slot;
    SlotMenuBox menuBox;
    SlotNameLabel nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickLoadSlotView)
};
