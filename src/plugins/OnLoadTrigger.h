#pragma once

#include "plugins/RowPlugin.h"
#include "timing/DelayedMessageQueue.h"
#include "timing/QueueOwner.h"

#include <array>
#include <mutex>
#include <vector>

/** An OnLoad trigger's settings: eight rows, each a note (with its velocity) or a
    controller (with its value) to send when a preset is applied, and a free name. */
struct OnLoadSettings
{
    static constexpr int numRows = 8;
    /** Note mode lists the notes lowestNote..highestNote: index w is note w + 12. */
    static constexpr int lowestNote = 12;
    static constexpr int highestNote = 108;
    static constexpr int numNoteItems = highestNote - lowestNote + 1;
    /** Controller mode lists controllers 1..127: index w is controller w + 1. Values are
        1..127 as well: index b is value b + 1. */
    static constexpr int numNumberItems = 127;

    struct Row
    {
        bool enabled = false;
        /** Controller mode; else Note mode. */
        bool controllerMode = false;
        /** The note or controller, as an index into the current mode's list. It is kept
            as loaded or chosen, even when it names no item of the current list (-1: none),
            so that switching modes keeps it. */
        int noteIndex = -1;
        /** The velocity or value as an index into 1..127; -1: none. */
        int valueIndex = -1;
        juce::String name { "(Name)" };

        /** The note or controller index that fires: noteIndex when it names an item of the
            current mode's list, else -1. */
        int getFiringNoteIndex() const;
    };

    std::array<Row, numRows> rows {};
};

/** Sends up to eight notes or controller messages on its row's output whenever its settings
    are applied from a preset, for example to switch an instrument's articulation. Every
    routed message passes unchanged.

    A fired note is ended 10 ms later and every fired row is followed by All Notes Off
    30 ms later. Those two are timed on the delayed-message queue (the engine's clock); if
    the trigger goes away before they are due, its destructor sends them at once, so a
    removed trigger never leaves a note hanging. */
class OnLoadTrigger : public RowPlugin, public QueueOwner
{
public:
    static constexpr const char* typeNameText = "OnLoad";
    static constexpr int numRows = OnLoadSettings::numRows;
    static constexpr int noteOffDelayMs = 10;
    static constexpr int allNotesOffDelayMs = 30;

    /** Message thread. */
    OnLoadTrigger (int rowIndex, DelayedMessageQueue& timer);
    /** Sends at once what is still due. Message thread. */
    ~OnLoadTrigger() override;

    //==============================================================================
    // The settings. Message thread; each setter is an edit (see RowPlugin::onChanged) and
    // fires nothing.

    const OnLoadSettings& getSettings() const noexcept { return settings; }
    void setSettings (const OnLoadSettings& newSettings);
    void setRowEnabled (int row, bool enabled);
    /** Switches a row between Note and controller mode; its index stays. */
    void setRowControllerMode (int row, bool controllerMode);
    void setRowNoteIndex (int row, int index);
    void setRowValueIndex (int row, int index);
    void setRowName (int row, const juce::String& name);

    /** For each row in order: Row_<i>_State, Row_<i>_NameCcBoxSel, Row_<i>_NoteBoxSel,
        Row_<i>_VeloBoxSel, Row_<i>_Name. */
    ParamList getParams() const override;
    /** Applies the rows by position (what the list does not reach reads as empty text),
        then fires them when the trigger sits in a slot (onOutput is set). */
    void setParams (const ParamList& list) override;

    /** Passes everything. Any thread. */
    bool processMessage (juce::MidiMessage&) override { return true; }

    /** Sends each enabled row's message now, and its Note Off and All Notes Off later.
        Message thread. */
    void firePresetLoadMessages();

private:
    struct Pending
    {
        int id;
        juce::int64 dueTick;
        juce::MidiMessage message;
    };

    /** Called on the delayed-message thread with the queue's lock held. */
    void deliver (juce::MidiMessage& message, int id);
    void schedule (const juce::MidiMessage& message, int delayMs);
    OnLoadSettings::Row* rowAt (int row);
    void applyRow (int row, OnLoadSettings::Row value);

    DelayedMessageQueue& timer;
    OnLoadSettings settings;

    std::mutex pendingLock;
    std::vector<Pending> pending;
    juce::uint32 nextPendingId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnLoadTrigger)
};
