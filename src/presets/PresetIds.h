/*
 * Fixes the element and attribute names that the preset writer and reader share, so any change
 * here changes the file format, and files written under the old names would read as empty. The
 * fixed names cover the root, the properties and their fields, and the matrix sections; indexed
 * names are built from a prefix and an index.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Element and attribute names of the preset document. */
namespace PresetIds
{
inline const juce::Identifier saveTree ("SaveTree");
inline const juce::Identifier presetName ("PresetName");
inline const juce::Identifier properties ("Properties");
inline const juce::Identifier numActiveVoices ("NumActiveVoices");
inline const juce::Identifier lowerSplitActive ("LowerSplitActive");
inline const juce::Identifier upperSplitActive ("UpperSplitActive");
inline const juce::Identifier polyRangeStart ("PolyRangeStart");
inline const juce::Identifier polyRangeEnd ("PolyRangeEnd");
inline const juce::Identifier matrixTree ("MatrixTree");
inline const juce::Identifier lowerSplit ("LowerSplit");
inline const juce::Identifier upperSplit ("UpperSplit");
inline const juce::Identifier outputPorts ("OutputPorts");
inline const juce::Identifier plugins ("Plugins");
inline const juce::Identifier type ("Type");
inline const juce::Identifier params ("Params");
inline const juce::Identifier instrumentNames ("InstrumentNames");

// Plain text rather than an identifier, so it is compared as a value, not used as a name.
inline const juce::String emptyType ("Empty");

/** Indexed names: the prefix followed by the plain decimal index ("Row_7", "Button_12"). */
inline juce::Identifier row (int i) { return "Row_" + juce::String (i); }
// Used both for voices within a matrix row and for rows within a split column; Button_12 is the
// thirteenth of either.
inline juce::Identifier button (int i) { return "Button_" + juce::String (i); }
inline juce::Identifier outPort (int i) { return "OutPort_" + juce::String (i); }
inline juce::Identifier pluginRow (int i) { return "PluginRow_" + juce::String (i); }
inline juce::Identifier plugin (int i) { return "Plugin_" + juce::String (i); }
inline juce::Identifier name (int i) { return "Name_" + juce::String (i); }
} // namespace PresetIds
