#pragma once

#include "plugins/PluginCloseButton.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

/** The ordered (name, value) list that a plugin saves and loads. Order matters: some
    plugins read theirs by position. */
using ParamList = std::vector<std::pair<juce::String, juce::String>>;

/** Base of every row plugin. A plugin is its own editor component; the engine only calls
    processMessage, on whichever thread routes a message to the plugin's row.

    The component draws the editor's rounded background and hands the body to paintPlugin;
    every size change goes to resizePlugin, which also places the close button. */
class Plugin : public juce::Component
{
public:
    Plugin (const juce::String& type, int row);
    ~Plugin() override;

    const juce::String typeName;
    const int rowIndex;

    /** Message thread: set by the editor host while the editor is open; the close button calls it. */
    std::function<void()> onClose;
    /** Emits a message of the plugin's own on the row's output (the int is rowIndex).
        Set once, before the plugin goes into a slot; called on the delayed-message thread or
        the message thread. Empty while the plugin is in no slot: check before calling. */
    std::function<void (juce::MidiMessage&, int)> onOutput;
    /** Message thread: set before the plugin goes into a slot; called after every user edit. */
    std::function<void()> onChanged;

    /** The plugin's current settings, in the order its setParams reads them. Message thread. */
    virtual ParamList getParams() = 0;
    /** Applies settings from a preset; the list may be consumed. Message thread. */
    virtual void setParams (ParamList& list) = 0;
    virtual void paintPlugin (juce::Graphics&) = 0;
    virtual void resizePlugin() = 0;

    /** Handles one message routed to the row: may change it; returns false to swallow it.
        Called on an engine thread (input, voice timer or delayed-message thread). */
    virtual bool processMessage (juce::MidiMessage& message) = 0;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void visibilityChanged() override { resized(); }
    void paint (juce::Graphics&) override;
    void resized() override { resizePlugin(); }
    void moved() override {}

protected:
    /** Calls onOutput when it is set. */
    void emit (juce::MidiMessage& message);
    /** Calls onChanged when it is set. Message thread. */
    void notifyChanged();

    PluginCloseButton closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin)
};
