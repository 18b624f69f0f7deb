#include "app/PartivoxCore.h"

#include <iostream>

namespace
{
JackPortKit* asJackKit (VirtualPortKit* kit) { return dynamic_cast<JackPortKit*> (kit); }

std::unique_ptr<VirtualPortKit> makePortKit (const PartivoxCore::Options& options)
{
    if (options.makePortKit != nullptr)
        if (auto kit = options.makePortKit())
            return kit;
    return VirtualPortKit::createDefault (MidiPorts::getApplicationName());
}
} // namespace

PartivoxCore::PartivoxCore (Options options)
    : portKit (makePortKit (options)),
      ports (*portKit),
      portActivity (ports),
      feedbackGuard (DelayedMessageQueue::getInstance()->getScheduler().getClock()),
      inputBackend (asJackKit (portKit.get())),
      engine ({ settings, matrix, switches, heldNotes, inputs, inputBackend, watchedOutputs, *DelayedMessageQueue::getInstance() }),
      serverWatch (asJackKit (portKit.get())),
      server (options.remote),
      presets (matrix, PluginContext::program()),
      slots (heldNotes),
      remoteSync (server, slots, switches, matrix),
      webRemote (slots, switches, options.web),
      globalSettings (settings, inputs, makeGlobalSettingsHooks (std::move (options.getDisplayArea))),
      currentSetup (presets, { [this] { return slots.getSelectedIndex(); }, [this] (int slot) { slots.select (slot); } })
{
    // Loopback input goes to the engine's entry while the settings switch it on, through
    // the feedback guard, which switches it off again when the output comes back in.
    feedbackGuard.deliver = [this] (const juce::MidiMessage& m) { engine.processIncomingMidiMessage (m); };
    feedbackGuard.onFeedbackFound = [this] { stopLoopbackFeedback(); };
    settings.onLoopbackChanged = [this] (bool on) {
        feedbackGuard.setWatching (on);
        engine.setLoopbackEnabled (on);
    };
    feedbackGuard.setWatching (settings.isLoopbackOn());
    feedbackGuard.startThread();
    ports.setLoopbackTarget ([this] { return engine.isLoopbackEnabled(); },
                             [this] (const juce::MidiMessage& m) { feedbackGuard.handleArrival (m); });
    matrix.onPluginOutput = [this] (juce::MidiMessage& m, int row) { engine.sendRowOutput (m, row); };
    engine.setQuickLoadTarget (&slots);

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

    // The browser remote follows the slots and switches itself; the preset's name comes
    // with every load, which also changes the matrix.
    webRemote.getCurrentPresetName = [this] { return presets.getCurrentName(); };
    matrix.onStateChanged = [this] {
        remoteSync.sendMatrix();
        webRemote.presetChanged();
        currentSetup.changed();
    };
    matrix.onPluginSettingsChanged = [this] { currentSetup.changed(); };
    // Without a server the inputs it carried close (their ticks are kept for its return)
    // and the notes held on them are forgotten; with the ports made again, every note the
    // engine still had down is silenced on them.
    engine.areVanishingInputsComingBack = [kit = asJackKit (portKit.get())] { return kit != nullptr && ! kit->isServerRunning(); };
    serverWatch.onServerGone = [this] {
        engine.pollInputDevices();
        engine.releaseHeldNotes();
    };
    serverWatch.onServerBack = [this] {
        engine.releaseHeldNotes();
        engine.pollInputDevices();
    };
    switches.onPower = [this] (bool on) { powerChanged (on); };
    switches.onBypass = [this] (bool) { bypassChanged(); };

    // The settings say whether the browser remote runs, so it starts once they are read.
    globalSettings.start();
    // The set-up that was left, before the window shows; its slot was placed just above.
    currentSetup.load();
    slots.addListener (this);
    webRemote.begin();
}

PartivoxCore::~PartivoxCore()
{
    globalSettings.save();
    slots.removeListener (this);
    currentSetup.saveNow();

    // Nothing may reach the engine or the remote while they go.
    serverWatch.onServerGone = nullptr;
    serverWatch.onServerBack = nullptr;
    engine.areVanishingInputsComingBack = nullptr;
    switches.onPower = nullptr;
    switches.onBypass = nullptr;
    matrix.onStateChanged = nullptr;
    matrix.onPluginSettingsChanged = nullptr;
    webRemote.getCurrentPresetName = nullptr;
    engine.setQuickLoadTarget (nullptr);
    ports.setLoopbackTarget ({}, {});
    feedbackGuard.stopThread();
    feedbackGuard.onFeedbackFound = nullptr;
    settings.onLoopbackChanged = nullptr;
    // Plugins report to the engine; they go before it does.
    for (int r = 0; r < MatrixModel::numRows; ++r)
        for (int k = 0; k < MatrixModel::numPluginSlots; ++k)
            matrix.getPluginSlot (r, k).set (nullptr);
    matrix.onPluginOutput = nullptr;
}

GlobalSettingsStore::Hooks PartivoxCore::makeGlobalSettingsHooks (std::function<juce::Rectangle<int>()> getDisplayArea)
{
    GlobalSettingsStore::Hooks h;
    h.getDisplayArea = std::move (getDisplayArea);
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
    h.getInputsAwaitingTheirServer = [this] { return engine.getInputsToReopen(); };
    h.isWebRemoteOn = [this] { return webRemote.isEnabled(); };
    h.getWebRemotePort = [this] { return webRemote.getStoredPort(); };
    h.setWebRemote = [this] (bool on, int port) {
        webRemote.setStoredPort (port);
        webRemote.setEnabled (on);
    };
    return h;
}

void PartivoxCore::finishStart (ViewHooks hooks)
{
    viewHooks = std::move (hooks);
    globalSettings.finishStart();
}

void PartivoxCore::selectionChanged()
{
    currentSetup.changed();
}

void PartivoxCore::powerChanged (bool on)
{
    if (! on)
        engine.releaseHeldNotes();
    remoteSync.sendPower();
}

void PartivoxCore::stopLoopbackFeedback()
{
    settings.setLoopbackOn (false);
    settings.setLoopbackNotice ("Switched off: the program's own output came back in (a feedback loop).");
    std::cout << "Loopback input switched off: what arrived on \"" << MidiPorts::getLoopbackPortName()
              << "\" was the program's own output coming back (an output port is connected to it)." << std::endl;

    engine.silence();
    // A flood of the program's own output may still have been on its way through the
    // engine when the loopback closed, and may have queued notes since: silence once more
    // when those would have gone out.
    juce::Timer::callAfterDelay (400, [this, alive = std::weak_ptr<int> (lifetime)] {
        if (alive.lock() != nullptr)
            engine.silence();
    });
}

void PartivoxCore::bypassChanged()
{
    engine.releaseHeldNotes();
    remoteSync.sendBypass();
}
