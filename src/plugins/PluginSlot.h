#pragma once

#include "plugins/RowPlugin.h"

#include <atomic>
#include <memory>

/** One of a row's three plugin slots, as the engine sees it: empty or holding a plugin.

    The message thread replaces the plugin while a routing thread may be inside the chain:
    the chain takes its own reference first, so a plugin that is replaced mid-message
    finishes that message and is destroyed afterwards, on the message thread. */
class PluginSlot
{
public:
    PluginSlot() = default;
    ~PluginSlot();

    /** The plugin now in the slot, kept alive for as long as the caller holds it. Any thread. */
    std::shared_ptr<RowPlugin> get() const
    {
        // Most slots are empty: a plain atomic read spares them the shared pointer's lock.
        if (! occupied.load (std::memory_order_acquire))
            return {};
        return std::atomic_load (&plugin);
    }

    /** Puts a plugin in the slot (or empties it with nullptr). Message thread. */
    void set (std::unique_ptr<RowPlugin> newPlugin);

    bool isEmpty() const { return get() == nullptr; }

private:
    std::shared_ptr<RowPlugin> plugin;
    std::atomic<bool> occupied { false };

    JUCE_DECLARE_NON_COPYABLE (PluginSlot)
};

/** Runs a message through a row's slots in order. Controller 123 (all notes off) passes
    every plugin untouched. Returns false when a plugin swallowed the message.
    Called on an engine thread. */
bool runPluginChain (const PluginSlot* slots, int numSlots, juce::MidiMessage& message);
