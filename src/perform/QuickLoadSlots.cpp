/*
 * Owns the hundred slots and keeps them consistent: each slot's callbacks route back here, where
 * choosing a slot sets every slot's selected flag and a new wait clears the wait on every other
 * slot. Changes fan out in one fixed order, listeners first and then the matching sync callback; a
 * page change also reaches onPageChanged last. The engine drives loading through requestLoad and
 * loadFirstWaitingSlot, and a rename rewrites every slot that held the old file.
 */
#include "perform/QuickLoadSlots.h"

QuickLoadSlots::QuickLoadSlots (const HeldNotes& keyboard)
{
    slots.reserve ((size_t) numSlots);

    for (int i = 0; i < numSlots; ++i)
    {
        // Each slot is given its index i, which getSelectedIndex and getWaitingIndex report back.
        auto slot = std::make_unique<QuickLoadSlot> (services, keyboard, i);
        // The lambdas capture this; the slots live in this object's vector, so they are destroyed
        // with it.
        slot->onSelected = [this] (QuickLoadSlot& s) { slotSelected (s); };
        slot->onWaiting = [this] (QuickLoadSlot& s) { slotWaiting (s); };
        slot->onRenamed = [this] (const juce::File& o, const juce::File& n) { slotRenamed (o, n); };
        slot->onSelectionSync = [this] { selectionChanged(); };
        slot->onSlotsSync = [this] { slotsChanged(); };
        slots.push_back (std::move (slot));
    }
}

QuickLoadSlots::~QuickLoadSlots() = default;

int QuickLoadSlots::getSelectedIndex() const
{
    int result = -1;
    for (const auto& slot : slots)
        if (slot->isSelected())
            result = slot->getSlotIndex();
    return result;
}

int QuickLoadSlots::getWaitingIndex() const
{
    int result = -1;
    for (const auto& slot : slots)
        if (slot->isWaiting())
            result = slot->getSlotIndex();
    return result;
}

void QuickLoadSlots::setCurrentPage (int page)
{
    // Example: with numPages 5, page 5 or -1 is dropped, and asking for the page already shown
    // sends nothing, so listeners hear only real changes.
    if (page < 0 || page >= numPages || page == currentPage)
        return;

    currentPage = page;
    listeners.call ([page] (Listener& l) { l.visiblePageChanged (page); });
    if (syncVisiblePage != nullptr)
        syncVisiblePage (page);
    if (onPageChanged != nullptr)
        onPageChanged (page);
}

void QuickLoadSlots::requestLoad (int index)
{
    if (isValidIndex (index))
        getSlot (index).requestLoad();
}

bool QuickLoadSlots::loadFirstWaitingSlot()
{
    for (auto& slot : slots)
    {
        if (slot->isWaiting())
        {
            // The wait is cleared before the load is requested; only the first waiting slot in
            // index order is taken, and true tells the caller one was found.
            slot->setWaiting (false);
            slot->requestLoad();
            return true;
        }
    }
    return false;
}

bool QuickLoadSlots::hasWaitingSlot() const
{
    for (const auto& slot : slots)
        if (slot->isWaiting())
            return true;
    return false;
}

void QuickLoadSlots::select (int index)
{
    if (isValidIndex (index))
        slotSelected (getSlot (index));
}

void QuickLoadSlots::slotSelected (QuickLoadSlot& selected)
{
    // Every slot is written, the chosen one included, so choosing the slot already selected still
    // reports a selection change.
    for (auto& slot : slots)
        slot->setSelected (slot.get() == &selected);

    selectionChanged();
}

void QuickLoadSlots::slotWaiting (QuickLoadSlot& waiting)
{
    // The new waiting slot is left alone, so at most one waits; no change is reported from here.
    for (auto& slot : slots)
        if (slot.get() != &waiting)
            slot->setWaiting (false);
}

void QuickLoadSlots::slotRenamed (const juce::File& oldFile, const juce::File& newFile)
{
    // Every slot that held the renamed preset follows it to the new file, not only the slot the
    // rename came from.
    for (auto& slot : slots)
        if (slot->getPresetFile() == oldFile.getFullPathName())
            slot->setPresetFile (newFile);

    // Reported even when no slot matched.
    slotsChanged();
}

void QuickLoadSlots::selectionChanged()
{
    listeners.call ([] (Listener& l) { l.selectionChanged(); });
    if (syncSelection != nullptr)
        syncSelection();
}

void QuickLoadSlots::slotsChanged()
{
    listeners.call ([] (Listener& l) { l.slotsChanged(); });
    if (syncSlots != nullptr)
        syncSlots();
}
