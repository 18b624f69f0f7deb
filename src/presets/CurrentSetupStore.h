#pragma once

#include "files/AtomicFile.h"
#include "presets/PresetManager.h"
#include "timing/MessageThreadTicker.h"

#include <functional>

/** Keeps the current set-up (the matrix with its plugins, the preset it came from and the
    selected slot) in "CurrentSetup.xml" beside the global settings, so that a start after a
    quit, a crash or a reboot finds the set-up that was left.

    A change only marks the set-up as changed; it is written a moment later, once for a
    burst of changes (a drag, a preset load), with the preset writer, atomically, on the
    message thread: never on a MIDI thread. Whatever is still unwritten is written when the
    store goes. A missing or unreadable file leaves the empty set-up. Nothing wakes while
    nothing changes. Message thread. */
class CurrentSetupStore
{
public:
    struct Hooks
    {
        /** The selected quick-load slot (-1 for none), and selecting one without loading it. */
        std::function<int()> getSelectedSlot;
        std::function<void (int)> selectSlot;
    };

    /** Writes a moment after a change: often enough for a crash to lose little, seldom
        enough for a drag to cost one write. */
    static constexpr int writeDelayMs = 500;

    CurrentSetupStore (PresetManager& presets, Hooks hooks);
    /** Writes what is still unwritten. */
    ~CurrentSetupStore();

    /** "CurrentSetup.xml" in the data folder. */
    static juce::File getFile();

    /** Reads the file and makes it the set-up; true when it did. */
    bool load();
    /** The set-up or the selection changed. */
    void changed();
    /** Writes now, changed or not: at quit, so the file always holds what was left. */
    void saveNow() { write(); }

private:
    /** Writes now if anything changed since the last write. */
    void flush();
    void tick();
    void write();

    PresetManager& presets;
    Hooks hooks;
    bool pending = false;
    // Runs from a change until a tick finds nothing more to write; stopped, it never wakes.
    MessageThreadTicker delay { writeDelayMs, [this] { tick(); }, false };
    bool delayRunning = false;
    SaveFailureReport saveFailures { "the current set-up was" };

    JUCE_DECLARE_NON_COPYABLE (CurrentSetupStore)
};
