#pragma once

#include "engine/QuickLoadTarget.h"
#include "perform/QuickLoadSlot.h"
#include "settings/ListenerSet.h"

#include <memory>
#include <vector>

/** The perform page's 100 quick-load slots on five pages of twenty, and the page shown.
    It keeps the invariants between the slots (at most one selected, at most one waiting),
    reports every change of selection, contents and page to its listeners (the remotes)
    and through the three sync callbacks, and is what the engine loads slots through.

    Message thread, except hasWaitingSlot(). */
class QuickLoadSlots : public QuickLoadTarget
{
public:
    static constexpr int numSlots = 100;
    static constexpr int slotsPerPage = 20;
    static constexpr int numPages = numSlots / slotsPerPage;

    explicit QuickLoadSlots (const HeldNotes& keyboard);
    ~QuickLoadSlots() override;

    /** Follows the slots: each remote that mirrors them is one. Told on the message
        thread, after the change and before the sync callbacks. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The selected or the waiting slot changed. */
        virtual void selectionChanged() {}
        /** The contents of a slot changed. */
        virtual void slotsChanged() {}
        /** The visible page changed. */
        virtual void visiblePageChanged (int /*page*/) {}
    };

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The preset manager's operations, installed by the owner; every slot uses them. */
    QuickLoadServices services;

    /** The selected or the waiting slot changed. */
    std::function<void()> syncSelection;
    /** The contents of a slot changed. */
    std::function<void()> syncSlots;
    /** The visible page changed. */
    std::function<void (int page)> syncVisiblePage;
    /** The view follows the page shown (lays out, toggles its page buttons). */
    std::function<void (int page)> onPageChanged;

    int getNumSlots() const noexcept { return (int) slots.size(); }
    QuickLoadSlot& getSlot (int index) { return *slots[(size_t) index]; }
    const QuickLoadSlot& getSlot (int index) const { return *slots[(size_t) index]; }
    static bool isValidIndex (int index) noexcept { return index >= 0 && index < numSlots; }

    /** Index of the selected (waiting) slot, the last one in index order; -1 for none. */
    int getSelectedIndex() const;
    int getWaitingIndex() const;

    /** Selects a slot without loading it, as a click would select it; an index outside the
        slots is ignored. Message thread. */
    void select (int index);

    int getCurrentPage() const noexcept { return currentPage; }

    /** Shows a page: from the page buttons, a swipe or the tablet. A page outside
        0..numPages - 1 names no page and is ignored; the page already shown changes nothing. */
    void setCurrentPage (int page);

    /** The page that holds a slot. */
    static int pageOfSlot (int index) noexcept { return index / slotsPerPage; }

    // QuickLoadTarget
    void requestLoad (int index) override;
    bool loadFirstWaitingSlot() override;
    /** Any thread. */
    bool hasWaitingSlot() const override;

private:
    void slotSelected (QuickLoadSlot& slot);
    void slotWaiting (QuickLoadSlot& slot);
    void slotRenamed (const juce::File& oldFile, const juce::File& newFile);
    void selectionChanged();
    void slotsChanged();

    std::vector<std::unique_ptr<QuickLoadSlot>> slots;
    int currentPage = 0;
    ListenerSet<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (QuickLoadSlots)
};
