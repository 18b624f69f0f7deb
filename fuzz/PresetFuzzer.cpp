// Any bytes as a preset file: the safe XML loader, then the preset reader applying the
// document to a matrix, plugins included.
#include "matrix/MatrixModel.h"
#include "presets/PresetDocument.h"
#include "presets/SafeXml.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct StubPlugin : Plugin
{
    explicit StubPlugin (ParamList p) : Plugin ("Stub", 0), params (std::move (p)) {}
    ParamList getParams() override { return params; }
    void setParams (ParamList& l) override { params = l; }
    void paintPlugin (juce::Graphics&) override {}
    void resizePlugin() override {}
    bool processMessage (juce::MidiMessage&) override { return true; }
    ParamList params;
};

struct StubInstaller : PluginInstaller
{
    explicit StubInstaller (MatrixModel& m) : matrix (m) {}
    void install (int row, int slot, Kind, ParamList& params) override
    {
        matrix.getPluginSlot (row, slot).set (std::make_unique<StubPlugin> (params));
    }
    MatrixModel& matrix;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static juce::ScopedJuceInitialiser_GUI init;
    static MatrixModel matrix;
    static StubInstaller installer (matrix);

    if (auto xml = SafeXml::parse (data, size))
    {
        const auto tree = juce::ValueTree::fromXml (*xml);
        matrix.clear();
        PresetDocument::loadStateFromTree (tree, matrix, &installer);
        (void) PresetDocument::summaryOf (tree, matrix.getNumActiveVoices());
        (void) PresetDocument::toXmlText (PresetDocument::saveStateToTree (matrix, "fuzz"));
    }
    return 0;
}
