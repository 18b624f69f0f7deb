#pragma once

#include "matrix/MatrixModel.h"
#include "plugins/Plugin.h"

#include <juce_data_structures/juce_data_structures.h>

/** Puts the plugins a preset names into their slots. The plugin side implements it: it
    knows how each kind is made, wired and restored. Message thread. */
class PluginInstaller
{
public:
    enum class Kind
    {
        transposer,
        repeater,
        onLoad
    };

    virtual ~PluginInstaller() = default;

    /** Creates a plugin of this kind for the row, restores it from the list and installs
        it in the slot (in the order that kind needs). */
    virtual void install (int row, int slot, Kind kind, ParamList& params) = 0;
};

/** The preset document: the whole routing set-up as a `SaveTree` value tree, written as XML.

    The reader never fails: whatever is missing or malformed reads as 0, false or empty text. */
namespace PresetDocument
{
/** Builds the document from the model. */
juce::ValueTree saveStateToTree (MatrixModel& matrix, const juce::String& presetName);

/** Applies a document to a model that the caller has just cleared. Plugins go through the
    installer; without one, plugin slots are left as they are. */
void loadStateFromTree (const juce::ValueTree& tree, MatrixModel& matrix, PluginInstaller* installer);

/** The document as file text, in the framework's default XML format. */
juce::String toXmlText (const juce::ValueTree& tree);

/** "L | 3 | M": the splits the document says are active around the loaded voice count. */
juce::String summaryOf (const juce::ValueTree& tree, int numActiveVoices);

/** An integer from the leading sign and digits of the text; anything else is 0. */
int parseInt (const juce::String& text);

/** True for a non-zero integer, or the text "true" or "yes" in any case. */
bool parseBool (const juce::String& text);
} // namespace PresetDocument
