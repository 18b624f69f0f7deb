// Any bytes as the global settings file: the safe XML loader, then applying it.
#include "presets/GlobalSettingsStore.h"
#include "files/SafeXml.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built once and never torn down: the fuzzer ends the process with exit(), and
    // static destructors would run after the framework's own shutdown lists are gone.
    static const bool initialised = [] {
        juce::initialiseJuce_GUI();
        return true;
    }();
    (void) initialised;
    static auto& settings = *new SettingsModel();
    static auto& inputs = *new InputDeviceListModel();
    static auto& slots = *new std::vector<juce::File> (100);
    static auto& store = *new GlobalSettingsStore (settings, inputs, [] {
        GlobalSettingsStore::Hooks h;
        h.getNumSlots = [] { return (int) slots.size(); };
        h.getSlotFile = [] (int i) { return slots[(size_t) i]; };
        h.setSlotFile = [] (int i, const juce::File& f) { slots[(size_t) i] = f; };
        h.getWindowSize = [] { return juce::Rectangle<int> (0, 0, 960, 568); };
        h.setCurrentWindowSize = [] (float, float) {};
        h.getDisplayArea = [] { return juce::Rectangle<int> (0, 0, 1440, 1000); };
        return h;
    }());

    auto xml = SafeXml::parse (data, size);
    store.apply (xml.get());
    return 0;
}
