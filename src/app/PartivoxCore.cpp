#include "app/PartivoxCore.h"

namespace
{
JackPortKit* asJackKit (VirtualPortKit* kit) { return dynamic_cast<JackPortKit*> (kit); }
} // namespace

PartivoxCore::PartivoxCore()
    : portKit (VirtualPortKit::createDefault (MidiPorts::getApplicationName())),
      ports (*portKit),
      inputBackend (asJackKit (portKit.get())),
      processor ({ settings, matrix, switches, keyboard, inputs, inputBackend, ports, *DelayedMessageQueue::getInstance() }),
      presets (matrix, PluginContext::program()),
      slots (keyboard),
      remoteSync (server, slots, switches, matrix),
      globalSave (settings, inputs, makeGlobalSaveHooks())
{
    // Loopback input goes to the engine's entry while the settings switch it on.
    ports.setLoopbackTarget ([this] { return processor.isLoopbackEnabled(); },
                             [this] (const juce::MidiMessage& m) { processor.processIncomingMidiMessage (m); });
    matrix.onPluginOutput = [this] (juce::MidiMessage& m, int row) { processor.sendRowOutput (m, row); };
    processor.setQuickLoadTarget (&slots);

    // The quick-load slots load and save through the preset manager.
    slots.services.loadPreset = [this] (const juce::File& file) {
        if (! file.existsAsFile())
            return false;
        presets.loadPreset (file.getFullPathName());
        return presets.didLastLoadSucceed();
    };
    slots.services.chooseAndLoadPreset = [this] {
        const auto path = presets.loadPreset ({});
        return path.isNotEmpty() ? juce::File (path) : juce::File();
    };
    slots.services.saveNewPreset = [this] {
        const auto path = presets.savePreset ({});
        return path.isNotEmpty() ? juce::File (path) : juce::File();
    };
    slots.services.readSummary = [] (const juce::File& file) { return PresetManager::readSummary (file); };

    matrix.onStateChanged = [this] { remoteSync.sendMatrix(); };
    switches.onPower = [this] (bool on) { powerChanged (on); };
    switches.onBypass = [this] (bool on) { bypassChanged (on); };

    globalSave.start();
}

PartivoxCore::~PartivoxCore()
{
    globalSave.save();

    // Nothing may reach the engine or the remote while they go.
    switches.onPower = nullptr;
    switches.onBypass = nullptr;
    matrix.onStateChanged = nullptr;
    processor.setQuickLoadTarget (nullptr);
    ports.setLoopbackTarget ({}, {});
    // Plugins report to the engine; they go before it does.
    for (int r = 0; r < MatrixModel::numRows; ++r)
        for (int k = 0; k < MatrixModel::numPluginSlots; ++k)
            matrix.getPluginSlot (r, k).set (nullptr);
    matrix.onPluginOutput = nullptr;
}

GlobalSettingsStore::Hooks PartivoxCore::makeGlobalSaveHooks()
{
    GlobalSettingsStore::Hooks h;
    h.getNumSlots = [this] { return slots.getNumSlots(); };
    h.getSlotFile = [this] (int i) {
        const auto& path = slots.getSlot (i).getPresetFile();
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    };
    h.setSlotFile = [this] (int i, const juce::File& f) { slots.getSlot (i).setPresetFile (f); };
    h.getWindowSize = [this] { return viewHooks.getWindowSize != nullptr ? viewHooks.getWindowSize() : juce::Rectangle<int>(); };
    h.setCurrentWindowSize = [this] (float x, float y) {
        if (viewHooks.setCurrentWindowSize != nullptr)
            viewHooks.setCurrentWindowSize (x, y);
    };
    return h;
}

void PartivoxCore::finishStart (ViewHooks hooks)
{
    viewHooks = std::move (hooks);
    globalSave.finishStart();
    if (viewHooks.onSwitchesChanged != nullptr)
        viewHooks.onSwitchesChanged (switches.isPowerOn(), switches.isBypassOn());
}

void PartivoxCore::powerChanged (bool on)
{
    if (! on)
    {
        processor.getMonoStage().reset();
        processor.getPolyStage().reset();
        processor.sendAllNotesOff();
    }
    if (viewHooks.onSwitchesChanged != nullptr)
        viewHooks.onSwitchesChanged (on, switches.isBypassOn());
    remoteSync.sendPower();
}

void PartivoxCore::bypassChanged (bool on)
{
    processor.getMonoStage().reset();
    processor.getPolyStage().reset();
    processor.sendAllNotesOff();
    if (viewHooks.onSwitchesChanged != nullptr)
        viewHooks.onSwitchesChanged (switches.isPowerOn(), on);
    remoteSync.sendBypass();
}
