#pragma once

#include <juce_core/juce_core.h>

/** Names of the elements and attributes that hold plugins in documents: a slot inside a
    set-up preset, and the plugin preset files. */
namespace PluginDocumentIds
{
/** A slot's element is slotPrefix followed by the slot index: "Plugin_0" .. "Plugin_2". */
inline const juce::String slotPrefix { "Plugin_" };
inline const juce::Identifier type { "Type" };
inline const juce::Identifier params { "Params" };
/** The Type of an empty slot. */
inline const juce::String emptyType { "Empty" };
/** Root element of every plugin preset file, whatever the plugin's kind. */
inline const juce::Identifier presetRoot { "RepeaterParams" };
} // namespace PluginDocumentIds
