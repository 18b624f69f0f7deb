#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

/** The ordered (name, value) list that a plugin saves and loads. Order matters: some
    plugins read theirs by position. */
using ParamList = std::vector<std::pair<juce::String, juce::String>>;

/** Base of every row plugin. A plugin is its own editor component; the engine only calls
    processMessage, on whichever thread routes a message to the plugin's row. */
class Plugin : public juce::Component
{
public:
    Plugin (const juce::String& type, int row) : typeName (type), rowIndex (row) { setName ("Plugin"); }

    const juce::String typeName;
    const int rowIndex;

    /** Message thread: set by the matrix while the editor is open. */
    std::function<void()> onClose;
    /** Emits a message of the plugin's own on the row's output; any thread. */
    std::function<void (juce::MidiMessage&, int)> onOutput;
    /** Message thread: called after every user edit in the editor. */
    std::function<void()> onChanged;

    virtual ParamList getParams() = 0;
    virtual void setParams (ParamList& list) = 0;
    virtual void paintPlugin (juce::Graphics&) = 0;
    virtual void resizePlugin() = 0;

    /** Handles one message routed to the row: may change it; returns false to swallow it.
        Called on an engine thread (input, voice timer or delayed-message thread). */
    virtual bool processMessage (juce::MidiMessage& message) = 0;
};
