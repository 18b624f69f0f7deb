#include "plugins/PluginSlot.h"

#include <juce_events/juce_events.h>

namespace
{
/** A plugin goes on the message thread, where its editor and its listeners live and where
    it may still emit: the last reference dropped elsewhere hands the deletion over to it. */
void deleteOnMessageThread (RowPlugin* p)
{
    if (p == nullptr)
        return;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
        delete p;
    else
        juce::MessageManager::callAsync ([p] { delete p; });
}
} // namespace

PluginSlot::~PluginSlot()
{
    set (nullptr);
}

void PluginSlot::set (std::unique_ptr<RowPlugin> newPlugin)
{
    const bool willHoldOne = newPlugin != nullptr;
    std::shared_ptr<RowPlugin> next (newPlugin.release(), deleteOnMessageThread);
    if (! willHoldOne)
        occupied.store (false, std::memory_order_release);
    std::atomic_store (&plugin, std::move (next));
    if (willHoldOne)
        occupied.store (true, std::memory_order_release);
}

bool runPluginChain (const PluginSlot* slots, int numSlots, juce::MidiMessage& message)
{
    const bool allNotesOff = message.isController() && message.getControllerNumber() == 123;
    if (allNotesOff)
        return true;

    for (int i = 0; i < numSlots; ++i)
        if (auto p = slots[i].get())
            if (! p->processMessage (message))
                return false;
    return true;
}
