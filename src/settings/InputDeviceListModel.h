#pragma once

#include "settings/ListenerSet.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The MIDI input devices the user can tick: one item per available device, with its
    selected flag. Message thread only. */
class InputDeviceListModel
{
public:
    struct Item
    {
        juce::String name;
        bool selected = false;
    };

    int getNumItems() const noexcept { return (int) items.size(); }
    const Item& getItem (int index) const { return items[(size_t) index]; }

    /** Replaces the list by these device names; a device that stays keeps its flag. */
    void setDeviceNames (const juce::StringArray& names)
    {
        std::vector<Item> next;
        for (const auto& name : names)
        {
            Item item { name, false };
            for (const auto& old : items)
                if (old.name == name)
                    item.selected = old.selected;
            next.push_back (item);
        }
        items = std::move (next);
        if (onListChanged != nullptr)
            onListChanged();
        listeners.call ([] (Listener& l) { l.inputListChanged(); });
    }

    /** Ticks or unticks a device; with notify the engine applies the new selection. */
    void setSelected (int index, bool selected, bool notify)
    {
        if (index < 0 || index >= getNumItems())
            return;
        items[(size_t) index].selected = selected;
        if (onItemChanged != nullptr)
            onItemChanged (index);
        if (notify && onSelectionChanged != nullptr)
            onSelectionChanged();
    }

    int indexOf (const juce::String& name) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].name == name)
                return (int) i;
        return -1;
    }

    /** Told after every new list, after onListChanged. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void inputListChanged() = 0;
    };
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The list's items changed (a view repaints). */
    std::function<void()> onListChanged;
    /** One item's flag changed (a view repaints that row). */
    std::function<void (int)> onItemChanged;
    /** The user changed the selection: the engine opens and closes devices. */
    std::function<void()> onSelectionChanged;

private:
    std::vector<Item> items;
    ListenerSet<Listener> listeners;
};
