#pragma once

#include "looks/QLPComboboxLAF.h"
#include "perform/PageSelector.h"
#include "perform/PerformGeometry.h"
#include "perform/QuickLoadSlotView.h"
#include "perform/QuickLoadSlots.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The perform page: the 100 quick-load slots, twenty at a time in a grid of four by five,
    and a row of dots to choose among the five pages. A swipe across the slots drags the
    pages along; released beyond 30 % of the grid's width it turns to the next or previous
    page, otherwise they snap back.

    All five pages lie side by side on one strip that slides behind a window the size of the
    grid, so a swipe moves one component and whatever lies outside the grid stays hidden and
    out of reach of the pointer.

    The page shown is the slots' model's; a dot, a swipe and the tablet all change it there
    and the page follows. Message thread. */
class PerformPage : public juce::Component
{
public:
    explicit PerformPage (QuickLoadSlots& slots);
    ~PerformPage() override;

    /** Tells the user why a rename was refused; by default a small dialog over the page,
        opened after the gesture has finished. Tests replace it. */
    std::function<void (const juce::String& reason)> showRenameRefused;

    QuickLoadSlotView& getSlotView (int index) { return *slotViews[(size_t) index]; }
    PageSelector& getPageSelector() noexcept { return selector; }
    const PerformGeometry& getGeometry() const noexcept { return geometry; }
    /** How far the pages are dragged sideways, in pixels; 0 at rest. */
    int getDragOffset() const noexcept { return dragOffset; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;

private:
    void swipeMoved (int offset);
    void swipeEnded();
    void cancelSwipe();
    void placeStrip();

    QuickLoadSlots& slots;
    QLPComboboxLAF menuLook;
    PerformGeometry geometry;
    /** The window onto the strip, as large as one page of slots. */
    juce::Component gridWindow;
    /** The five pages side by side. */
    juce::Component strip;
    std::vector<std::unique_ptr<QuickLoadSlotView>> slotViews;
    PageSelector selector;
    int dragOffset = 0;
    bool isDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformPage)
};
