#pragma once

#include "timing/QueueOwner.h"
#include "timing/DelayedMessageQueue.h"
#include "settings/SettingsModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <mutex>
#include <vector>

/** Sends one message to a list of rows. The first row gets it at once and unchanged;
    every further row gets a copy whose timing (and, for notes, velocity) is varied at
    random by the settings' humanizer amounts, so that instruments doubling one voice do
    not start exactly together. Controllers get a fixed row-dependent stagger instead.
    A note-off on a later row leaves with its note-on's delay plus 5 ms, which keeps the
    note's length. */
class Humanizer : public QueueOwner
{
public:
    /** Registers with the queue; the random generator is seeded from `seed`. */
    Humanizer (SettingsModel& settings, DelayedMessageQueue& timer, juce::int64 seed);
    Humanizer (SettingsModel& settings, DelayedMessageQueue& timer);
    ~Humanizer();

    /** Where messages for a row go; set once by the owning voice stage before use.
        Called on the sending thread for the first row, on the queue's thread for the rest. */
    std::function<void (juce::MidiMessage&, int row)> output;

    /** Sends m, and after it each extra, to every row. Any engine thread. */
    void sendToRows (const juce::MidiMessage& m, const std::vector<juce::MidiMessage>& extras, const std::vector<int>& rows);
    void sendToRows (const juce::MidiMessage& m, const std::vector<int>& rows);

    /** Drops the copies still queued for later rows, and their note bookkeeping. Any thread. */
    void discardQueued();

    /** Number of note-ons on later rows still waiting for their note-off. */
    int getNumPendingNoteDelays();

    /** The bookkeeping list is capped so notes that never get a note-off cannot grow it. */
    static constexpr size_t maxNoteDelays = 256;

private:
    struct NoteDelay
    {
        int note, delay, row;
    };

    static juce::MidiMessage withVariedVelocity (const juce::MidiMessage& m, double dv);
    double drawVelocityOffset (float amount);
    void recordNoteOn (int note, int delay, int row);

    SettingsModel& settings;
    DelayedMessageQueue& timer;
    std::mutex lock;
    juce::Random random;
    std::vector<NoteDelay> noteDelays;
    std::vector<DelayedMessageQueue::Pending> pending; // one call's copies, queued together
};
