#pragma once

#include "matrix/MatrixModel.h"
#include "plugins/PluginContext.h"

#include <juce_data_structures/juce_data_structures.h>

/** The preset document: the whole routing set-up as a `SaveTree` value tree, written as XML.

    The reader never fails: whatever is missing or malformed reads as 0, false or empty text. */
namespace PresetDocument
{
/** Builds the document from the model. */
juce::ValueTree saveStateToTree (MatrixModel& matrix, const juce::String& presetName);

/** Applies a document to a model that the caller has just cleared. Plugins are built on
    the given context's queue; without one, plugin slots are left as they are. */
void loadStateFromTree (const juce::ValueTree& tree, MatrixModel& matrix, const PluginContext* plugins);

/** The document as file text, in the framework's default XML format. */
juce::String toXmlText (const juce::ValueTree& tree);

/** "L | 3 | M": the splits the document says are active around the loaded voice count. */
juce::String summaryOf (const juce::ValueTree& tree, int numActiveVoices);

/** An integer from the leading sign and digits of the text; anything else is 0. */
int parseInt (const juce::String& text);

/** True for a non-zero integer, or the text "true" or "yes" in any case. */
bool parseBool (const juce::String& text);
} // namespace PresetDocument
