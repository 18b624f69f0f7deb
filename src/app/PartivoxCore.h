#pragma once

#include "engine/MidiProcessor.h"
#include "keyboard/HeldNotes.h"
#include "matrix/MatrixModel.h"
#include "perform/QuickLoadSlots.h"
#include "ports/JackMidiInputBackend.h"
#include "ports/MidiPorts.h"
#include "ports/VirtualPortKit.h"
#include "presets/GlobalSettingsStore.h"
#include "presets/PresetManager.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSync.h"
#include "settings/InputDeviceListModel.h"
#include "settings/SettingsModel.h"
#include "settings/SwitchesModel.h"

/** Every subsystem of the program, one of each, built in the order the program starts
    them and destroyed in reverse: the models, the virtual ports, the engine, the remote
    server, the preset manager, the quick-load slots and the global settings. It is the
    whole program without a window; the main component owns it and adds the views.

    Message thread, like everything that builds and wires it. */
class PartivoxCore
{
public:
    /** What the window provides to the core. Unset hooks are skipped. */
    struct ViewHooks
    {
        /** Power or bypass changed: the view shows or hides its overlays. */
        std::function<void (bool powerOn, bool bypassOn)> onSwitchesChanged;
        /** The main window's current size, and sizing it from fractions of the display. */
        std::function<juce::Rectangle<int>()> getWindowSize;
        std::function<void (float, float)> setCurrentWindowSize;
    };

    PartivoxCore();
    /** Saves the global settings first, then takes everything down in reverse order. */
    ~PartivoxCore();

    /** The end of the program's construction: the global settings read again (and on a
        first run written again). Called once the window exists. */
    void finishStart (ViewHooks hooks);

    SettingsModel settings;
    SwitchesModel switches;
    MatrixModel matrix;
    HeldNotes keyboard;
    InputDeviceListModel inputs;

private:
    std::unique_ptr<VirtualPortKit> portKit;

public:
    MidiPorts ports;

private:
    JackMidiInputBackend inputBackend;

public:
    MidiProcessor processor;
    RemoteServer server;
    PresetManager presets;
    QuickLoadSlots slots;

private:
    RemoteSync remoteSync;
    ViewHooks viewHooks;

public:
    GlobalSettingsStore globalSave;

private:
    void powerChanged (bool on);
    void bypassChanged (bool on);
    GlobalSettingsStore::Hooks makeGlobalSaveHooks();

    JUCE_DECLARE_NON_COPYABLE (PartivoxCore)
};
