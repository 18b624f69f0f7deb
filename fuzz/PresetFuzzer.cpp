// Any bytes as a preset file: the safe XML loader, then the preset reader applying the
// document to a matrix, real plugins included.
#include "matrix/MatrixModel.h"
#include "presets/PresetDocument.h"
#include "files/SafeXml.h"

#include <juce_gui_basics/juce_gui_basics.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built once and never torn down: the fuzzer ends the process with exit(), and
    // static destructors would run after the framework's own shutdown lists are gone.
    struct Rig
    {
        Rig() { juce::initialiseJuce_GUI(); }
        ManualEngineClock clock;
        TickScheduler scheduler { clock, false };
        DelayedMessageQueue timer { scheduler };
        PluginContext plugins { timer };
        MatrixModel matrix;
    };
    static auto* rig = new Rig();
    auto& [clock, scheduler, timer, plugins, matrix] = *rig;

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
        // Plugin deletions handed over to the message thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        (void) PresetDocument::summaryOf (tree, matrix.getNumActiveVoices());
        (void) PresetDocument::toXmlText (PresetDocument::saveStateToTree (matrix, "fuzz"));
    }
    return 0;
}
