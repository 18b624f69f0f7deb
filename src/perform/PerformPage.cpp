#include "perform/PerformPage.h"

#include "looks/Palette.h"
#include "perform/RenameRefusedDialog.h"

PerformPage::PerformPage (QuickLoadSlots& s) : slots (s), selector (QuickLoadSlots::numPages)
{
    setName ("PerformPage");
    setOpaque (true);

    // The window and the strip only hold the slots; a press between two slots reaches the
    // page, which lets a swipe start there too.
    gridWindow.setInterceptsMouseClicks (false, true);
    strip.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (gridWindow);
    gridWindow.addAndMakeVisible (strip);

    slotViews.reserve ((size_t) slots.getNumSlots());
    for (int i = 0; i < slots.getNumSlots(); ++i)
    {
        auto view = std::make_unique<QuickLoadSlotView> (slots.getSlot (i), menuLook);
        view->onSwipe = [this] (int offset) { swipeMoved (offset); };
        view->onSwipeEnd = [this] { swipeEnded(); };
        view->onRenameRefused = [this] (const juce::String& reason)
        {
            // The field that gave the name is still closing; the dialog opens after it.
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<PerformPage> (this), reason]
                {
                    if (safe != nullptr && safe->showRenameRefused != nullptr)
                        safe->showRenameRefused (reason);
                });
        };
        strip.addAndMakeVisible (*view);
        slotViews.push_back (std::move (view));
    }

    selector.onPageChosen = [this] (int page) { slots.setCurrentPage (page); };
    selector.showPage (slots.getCurrentPage());
    addAndMakeVisible (selector);

    slots.onPageChanged = [this] (int page)
    {
        selector.showPage (page);
        placeStrip();
    };

    showRenameRefused = [this] (const juce::String& reason) { RenameRefusedDialog::show (reason, this); };
}

PerformPage::~PerformPage()
{
    slots.onPageChanged = nullptr;
}

void PerformPage::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void PerformPage::resized()
{
    geometry = PerformGeometry::compute (getWidth(), getHeight(), QuickLoadSlots::numPages);
    gridWindow.setBounds (geometry.grid);
    placeStrip();
    for (size_t i = 0; i < slotViews.size(); ++i)
        slotViews[i]->setBounds (geometry.slotOnStrip ((int) i));
    selector.setBounds (geometry.selector);
}

void PerformPage::placeStrip()
{
    strip.setBounds (geometry.strip (slots.getCurrentPage(), dragOffset));
}

void PerformPage::swipeMoved (int offset)
{
    isDragging = true;
    dragOffset = offset;
    placeStrip();
}

void PerformPage::swipeEnded()
{
    if (!isDragging)
        return;

    const auto target = geometry.pageAfterSwipe (slots.getCurrentPage(), dragOffset);
    // Back to rest first, so the strip lies where the page shown says, whether the page
    // turns (the model tells the page) or a short swipe snaps back.
    cancelSwipe();
    slots.setCurrentPage (target);
}

void PerformPage::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && geometry.grid.contains (e.getMouseDownPosition()))
        swipeMoved (e.getDistanceFromDragStartX());
}

void PerformPage::mouseUp (const juce::MouseEvent&)
{
    swipeEnded();
}

void PerformPage::cancelSwipe()
{
    isDragging = false;
    dragOffset = 0;
    placeStrip();
}

void PerformPage::visibilityChanged()
{
    // A page hidden in the middle of a swipe (Tab) may never hear the release; it
    // shows again at rest.
    if (!isVisible())
        cancelSwipe();
}
