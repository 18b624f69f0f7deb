#pragma once

#include "engine/ActivityCountingSink.h"
#include "engine/FeedbackWatchingSink.h"
#include "engine/LoopbackFeedbackGuard.h"
#include "engine/MidiProcessor.h"
#include "keyboard/HeldNotes.h"
#include "matrix/MatrixModel.h"
#include "perform/QuickLoadSlots.h"
#include "ports/JackMidiInputBackend.h"
#include "ports/JackServerWatch.h"
#include "ports/MidiPorts.h"
#include "ports/VirtualPortKit.h"
#include "presets/CurrentSetupStore.h"
#include "presets/GlobalSettingsStore.h"
#include "presets/PresetManager.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSync.h"
#include "settings/InputDeviceListModel.h"
#include "settings/SettingsModel.h"
#include "settings/SwitchesModel.h"
#include "web/WebRemote.h"

/** Every subsystem of the program, one of each, built in the order the program starts
    them and destroyed in reverse: the models, the virtual ports, the engine, the remote
    server, the preset manager, the quick-load slots, the browser remote and the global
    settings. It is the
    whole program without a window; the main component owns it and adds the views, which
    reach the models through the accessors below.

    Message thread, like everything that builds and wires it. */
class PartivoxCore : private QuickLoadSlots::Listener
{
public:
    /** What the window provides to the core. Unset hooks are skipped. */
    struct ViewHooks
    {
        /** The main window's current size, and sizing it from fractions of the display. */
        std::function<juce::Rectangle<int>()> getWindowSize;
        std::function<void (float, float)> setCurrentWindowSize;
    };

    /** How the program meets the outside; the defaults are the real program's. */
    struct Options
    {
        /** Makes the virtual port kit: JACK, the system's or none, whichever is there. */
        std::function<std::unique_ptr<VirtualPortKit>()> makePortKit;
        /** The tablet remote's server: every interface, the protocol's port, discovery on. */
        RemoteServer::Options remote;
        /** The browser remote: every interface, the port stored in the settings (45455 by
            default) unless portOverride names one for this run; the key in the data folder. */
        WebRemote::Options web;
        /** The usable area of the main display, which the window sizes kept in the settings
            are fractions of; the framework's displays when unset. A run without a window
            gives an empty area: there is no display to ask. */
        std::function<juce::Rectangle<int>()> getDisplayArea;
    };

    PartivoxCore() : PartivoxCore (Options()) {}
    explicit PartivoxCore (Options options);
    /** Saves the global settings and the current set-up first, then takes everything down
        in reverse order. */
    ~PartivoxCore() override;

    /** The end of the program's construction: the global settings read again (and on a
        first run written again). Called once the window exists. */
    void finishStart (ViewHooks hooks);

    SettingsModel& getSettings() noexcept { return settings; }
    SwitchesModel& getSwitches() noexcept { return switches; }
    MatrixModel& getMatrix() noexcept { return matrix; }
    HeldNotes& getHeldNotes() noexcept { return heldNotes; }
    InputDeviceListModel& getInputs() noexcept { return inputs; }
    MidiProcessor& getEngine() noexcept { return engine; }
    PresetManager& getPresets() noexcept { return presets; }
    QuickLoadSlots& getSlots() noexcept { return slots; }
    /** The engine's output on its way to the ports, counted per port (the activity lights). */
    ActivityCountingSink& getPortActivity() noexcept { return portActivity; }
    RemoteServer& getRemoteServer() noexcept { return server; }
    /** Whether the JACK server is missing now; its onStateChanged is the window's. */
    JackServerWatch& getServerWatch() noexcept { return serverWatch; }
    /** The browser remote: its on/off switch (setEnabled, kept with the global settings) and
        the addresses to open with the key (getAddressesToOpen), for the settings page. */
    WebRemote& getWebRemote() noexcept { return webRemote; }

private:
    void powerChanged (bool on);
    void bypassChanged();
    /** The feedback guard found the program's output coming back into the loopback input:
        loopback off, with the reason for the page and standard output, and every port
        silenced. Message thread. */
    void stopLoopbackFeedback();
    GlobalSettingsStore::Hooks makeGlobalSettingsHooks (std::function<juce::Rectangle<int>()> getDisplayArea);
    /** The selected slot changed: the current set-up is kept again. */
    void selectionChanged() override;

    SettingsModel settings;
    SwitchesModel switches;
    MatrixModel matrix;
    HeldNotes heldNotes;
    InputDeviceListModel inputs;
    std::unique_ptr<VirtualPortKit> portKit;
    MidiPorts ports;
    // Between the ports and the engine: every message the engine sends is counted here.
    ActivityCountingSink portActivity;
    // Watches what leaves for the ports and what the loopback input brings; the engine sends
    // through it, and it passes everything on to be counted and sent.
    LoopbackFeedbackGuard feedbackGuard;
    FeedbackWatchingSink watchedOutputs { portActivity, feedbackGuard };
    JackMidiInputBackend inputBackend;
    MidiProcessor engine;
    // Makes the ports again when the JACK server comes back; it works on the engine.
    JackServerWatch serverWatch;
    RemoteServer server;
    PresetManager presets;
    QuickLoadSlots slots;
    RemoteSync remoteSync;
    WebRemote webRemote;
    ViewHooks viewHooks;
    GlobalSettingsStore globalSettings;
    // The matrix and the selected slot as they were left, read at start.
    CurrentSetupStore currentSetup;
    // Lets a delayed job know whether the core is still there.
    std::shared_ptr<int> lifetime = std::make_shared<int> (0);

    JUCE_DECLARE_NON_COPYABLE (PartivoxCore)
};
