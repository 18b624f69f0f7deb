// Any bytes as a preset file: the safe XML loader, then the preset reader applying the
// document to a matrix, real plugins included.
#include "matrix/MatrixModel.h"
#include "presets/PresetDocument.h"
#include "presets/SafeXml.h"

#include <juce_gui_basics/juce_gui_basics.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI init;
    static ManualEngineClock clock;
    static TickScheduler scheduler (clock, false);
    static DelayedMidiMessageTimer timer (scheduler);
    static PluginContext plugins { timer };
    static MatrixModel matrix;

    if (auto xml = SafeXml::parse (data, size))
    {
        const auto tree = juce::ValueTree::fromXml (*xml);
        matrix.clear();
        PresetDocument::loadStateFromTree (tree, matrix, &plugins);
        // Let the plugins' timed messages (OnLoad, Repeater) run.
        for (int i = 0; i < 40; ++i)
        {
            clock.advance (1);
            scheduler.runDue();
        }
        // Repaints and deferred deletions posted by the plugins' editors.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        (void) PresetDocument::summaryOf (tree, matrix.getNumActiveVoices());
        (void) PresetDocument::toXmlText (PresetDocument::saveStateToTree (matrix, "fuzz"));
    }
    return 0;
}
