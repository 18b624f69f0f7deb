#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <utility>
#include <vector>

/** The ordered (name, value) list that a plugin saves and loads. Order matters: some
    plugins read theirs by position. */
using ParamList = std::vector<std::pair<juce::String, juce::String>>;

/** Base of the processors that sit in a row's plugin slots (a Transposer, a Repeater
    pattern, an OnLoad trigger). It has no widgets: the engine calls processMessage on
    whichever thread routes a message to the row, the preset code reads and writes the
    settings as a ParamList, and an editor (see PluginEditor) shows the settings while it
    is open and changes them through the plugin's setters.

    Every settings change on the message thread is announced to the listeners, so an open
    editor shows a preset load or the shared Repeater tempo at once. */
class RowPlugin
{
public:
    RowPlugin (const juce::String& type, int row);
    /** Tells the listeners that the plugin is going (pluginGoing), after the derived
        class is gone. Message thread. */
    virtual ~RowPlugin();

    /** "Transpose", "Repeater" or "OnLoad": the slot's Type in presets, shown in the slot. */
    const juce::String typeName;
    /** The row whose slot holds the plugin; passed with every message it emits. */
    const int rowIndex;

    /** Emits a message of the plugin's own on the row's output (the int is rowIndex).
        Set once, before the plugin goes into a slot; called on the delayed-message thread or
        the message thread. Empty while the plugin is in no slot: check before calling. */
    std::function<void (juce::MidiMessage&, int)> onOutput;
    /** Message thread: set before the plugin goes into a slot. Called after every change of
        the settings made through the plugin's setters or setParams (an edit in the editor,
        a plugin preset, a set-up preset), even one that leaves a value as it was. The tempo
        that every Repeater takes over from another one does not call it. */
    std::function<void()> onChanged;

    /** The plugin's current settings, in the order setParams reads them. Message thread. */
    virtual ParamList getParams() const = 0;
    /** Applies settings from a preset (a set-up preset or a plugin preset). Message thread. */
    virtual void setParams (const ParamList& list) = 0;

    /** Handles one message routed to the row: may change it; returns false to swallow it.
        Called on an engine thread (input, voice timer or delayed-message thread). */
    virtual bool processMessage (juce::MidiMessage& message) = 0;

    /** The plugin preset last loaded or saved in this plugin's editor (empty: none). It is no
        setting (presets do not carry it); it stays with the plugin so that the editor shows
        it again when it reopens. Message thread. */
    const juce::String& getPluginPresetName() const noexcept { return pluginPresetName; }
    void setPluginPresetName (const juce::String& name) { pluginPresetName = name; }

    /** What an editor hears from its plugin. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The settings changed (from the editor, a preset or the shared tempo). */
        virtual void pluginSettingsChanged() = 0;
        /** The plugin is being destroyed: nothing may touch it from here on except
            removeListener. */
        virtual void pluginGoing() {}
    };

    void addListener (Listener* listener);
    /** Also from a listener's own callback. */
    void removeListener (Listener* listener);

protected:
    /** Calls onOutput when it is set. */
    void emit (juce::MidiMessage& message);
    /** After a change of the settings: the listeners hear of it, and onChanged is called
        when reportChange says so. Message thread. */
    void settingsChanged (bool reportChange = true);

private:
    /** Calls every listener that is still registered when its turn comes. */
    template <typename Call>
    void callListeners (Call&& call);

    std::vector<Listener*> listeners;
    juce::String pluginPresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowPlugin)
};
