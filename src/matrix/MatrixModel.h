#pragma once

#include "plugins/PluginSlot.h"
#include "settings/ListenerSet.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

/** The routing set-up: which of the eight voices (and the two split columns) sound on
    which of the 32 rows, how many voices are in use, the poly range, and for every row
    its output port, instrument name and three plugin slots.

    The message thread is the only writer. The engine reads from its own threads without
    a lock, so every value it reads is an atomic of its own width; a reader may see a
    set-up half way through a change (a preset load), which is accepted.

    Views follow every change through the listeners, whatever made it: a gesture, a preset
    load, a clear, the remote or a shortcut. */
class MatrixModel
{
public:
    static constexpr int numRows = 32;
    static constexpr int numVoices = 8;
    static constexpr int numPluginSlots = 3;
    static constexpr int lowerSplitVoice = -1;
    static constexpr int upperSplitVoice = 8;

    /** Ports and rows that one voice reaches, in row order (parallel lists). */
    struct Targets
    {
        std::vector<int> ports, rows;
    };

    /** Told on the message thread (the only writer) after a value changed; a setter that
        leaves its value as it was tells nobody. Each call names what changed, so a view
        repaints only that. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A cell of a voice column or (voice -1 or 8) of a split column. */
        virtual void cellChanged (int /*row*/, int /*voice*/) {}
        /** "Low" (voice -1) or "Mel" (voice 8) was switched. */
        virtual void splitActiveChanged (int /*voice*/) {}
        virtual void numActiveVoicesChanged() {}
        virtual void polyRangeChanged() {}
        virtual void portChanged (int /*row*/) {}
        virtual void instrumentNameChanged (int /*row*/) {}
        /** A plugin was put into the slot or taken out of it. */
        virtual void pluginSlotChanged (int /*row*/, int /*slot*/) {}
    };

    MatrixModel();

    /** Message thread. */
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    int getNumActiveVoices() const noexcept { return numActiveVoices.load(); }
    /** Lights the voice buttons below n (so n is kept to 0..8), then fires
        onVoicesChanged and onStateChanged. */
    void setNumActiveVoices (int n);

    /** (lower split active, upper split active). */
    std::pair<bool, bool> getSplitStates() const noexcept { return { lowerSplitActive.load(), upperSplitActive.load() }; }
    void setSplitActive (int voice, bool on, bool notify);

    /** (start, end) of the poly range. */
    std::pair<int, int> getPolyRange() const noexcept { return { polyStart.load(), polyEnd.load() }; }
    /** Stores start and max(start, end). */
    void setPolyRange (int start, int end);

    /** Voice -1 and 8 address the split columns. */
    bool getCell (int row, int voice) const noexcept;
    void setCell (int row, int voice, bool on, bool notify);

    int getPort (int row) const noexcept;
    void setPort (int row, int port);

    juce::String getInstrumentName (int row) const;
    void setInstrumentName (int row, const juce::String& name);

    /** Fills `result` with the ports and rows whose cell for this voice is on, in row order.
        Looks neither at the number of active voices nor at split activity. Any thread; does
        not allocate when the lists have room for every row. */
    void getTargetsForVoice (int voice, Targets& result) const;

    /** Fills `result` with the rows whose cell in a split column (-1 or 8) is on, ascending. */
    void getSplitRows (int voice, std::vector<int>& result) const;

    /** Rows with a cell on in an active voice column, ascending, each once. */
    std::vector<int> getUsedRows() const;

    PluginSlot& getPluginSlot (int row, int slot) { return plugins[(size_t) row][(size_t) slot]; }
    /** Puts a plugin into a slot (nullptr empties it) and tells the listeners. Message thread. */
    void setPlugin (int row, int slot, std::unique_ptr<RowPlugin> plugin);
    const PluginSlot* getPluginSlots (int row) const { return plugins[(size_t) row].data(); }

    /** Runs a message through the row's plugin slots; false when one swallowed it. */
    bool runPluginChain (int row, juce::MidiMessage& message) const;

    /** Resets everything but the poly range to an empty set-up. */
    void clear();

    /** Message thread. */
    std::function<void()> onVoicesChanged;
    std::function<void()> onStateChanged;
    /** The settings of the plugin in the open editor changed (the kept set-up follows them). */
    std::function<void()> onPluginSettingsChanged;
    /** A cell or split toggle changed with notification (the editor refreshes its lines). */
    std::function<void (int row, int voice)> onCellChanged;
    std::function<void (int voice, bool on)> onSplitChanged;
    /** Closes the open plugin editor before a clear; installed by the view. */
    std::function<void()> closePluginEditor;
    /** The editor lays itself out again after a clear. */
    std::function<void()> onCleared;

    /** Where the plugins in the slots send messages of their own (a Repeater's repetitions,
        an OnLoad's trigger messages): the row's output, past every plugin slot. The engine
        sets it once, before any plugin is loaded, and keeps its target alive until the slots
        are empty. Called on the delayed-message thread or the message thread. */
    std::function<void (juce::MidiMessage&, int row)> onPluginOutput;
    /** Message thread: a plugin's settings were edited by the user. Set once by the owner. */
    std::function<void()> onPluginChanged;

    static bool isValidRow (int row) noexcept { return row >= 0 && row < numRows; }

private:
    std::atomic<bool>* cellFor (int row, int voice) noexcept;
    const std::atomic<bool>* cellFor (int row, int voice) const noexcept;

    std::array<std::array<std::atomic<bool>, numVoices>, numRows> cells {};
    std::array<std::atomic<bool>, numRows> lowerSplit {};
    std::array<std::atomic<bool>, numRows> upperSplit {};
    std::atomic<bool> lowerSplitActive { false };
    std::atomic<bool> upperSplitActive { false };
    std::atomic<int> numActiveVoices { 1 };
    std::atomic<int> polyStart { 36 };
    std::atomic<int> polyEnd { 84 };
    std::array<std::atomic<int>, numRows> ports {};

    mutable std::mutex nameLock;
    std::array<juce::String, numRows> names;

    std::array<std::array<PluginSlot, numPluginSlots>, numRows> plugins;

    ListenerSet<Listener> listeners;
};
