/*
 * Keeps a plugin's listener list and forwards its output and change notices. emit passes messages
 * to onOutput with the row index, settingsChanged tells each listener and then onChanged, and the
 * destructor sends pluginGoing.
 */
#include "plugins/RowPlugin.h"

#include <algorithm>

RowPlugin::RowPlugin (const juce::String& type, int row) : typeName (type), rowIndex (row)
{
}

RowPlugin::~RowPlugin()
{
    callListeners ([] (Listener& l) { l.pluginGoing(); });
}

void RowPlugin::addListener (Listener* listener)
{
    // Null and already-registered listeners are ignored, so each is called once.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void RowPlugin::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void RowPlugin::callListeners (Call&& call)
{
    // A listener may remove itself or another one (an editor closing) while they are called.
    const auto snapshot = listeners;
    for (auto* l : snapshot)
        if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
            call (*l);
}

void RowPlugin::emit (juce::MidiMessage& message)
{
    if (onOutput != nullptr)
        onOutput (message, rowIndex);
}

void RowPlugin::settingsChanged (bool reportChange)
{
    callListeners ([] (Listener& l) { l.pluginSettingsChanged(); });
    if (reportChange && onChanged != nullptr)
        onChanged();
}
