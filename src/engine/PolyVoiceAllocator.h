#pragma once

#include "engine/Humanizer.h"
#include "timing/TickScheduler.h"
#include "matrix/MatrixModel.h"

#include <array>
#include <functional>
#include <mutex>
#include <vector>

/** The poly voice allocator. Notes are collected for the analysis time, then divided by
    pitch among the active voices (slot 0 holds the lowest note; slot s sounds on voice
    N - 1 - s), with a memory of the last full chord so voices keep their place.

    Its timing behaves exactly like a step run once every millisecond, but the step is
    only scheduled for the ticks where something happens (an analysis, or the chord
    memory running out). The quiet ticks in between are applied arithmetically whenever
    the allocator next runs, so an idle allocator never wakes the scheduler thread. */
class PolyVoiceAllocator : public TickClient
{
public:
    PolyVoiceAllocator (MatrixModel& matrix, SettingsModel& settings, DelayedMessageQueue& timer);
    ~PolyVoiceAllocator() override;

    /** Set by the owner before any note arrives. A voice's first row is called on the
        thread that placed or released the note (an input thread, the scheduler thread or,
        for a reset, the message thread); further rows on the queue's thread. */
    std::function<void (juce::MidiMessage&, int row)> output;

    /** A note-on or note-off (channel 1); anything else is ignored. Called on an input thread. */
    void processNote (const juce::MidiMessage& m);

    /** Releases the sounding voices and forgets the held notes and the chord memory.
        Message thread. */
    void reset();

    /** Drops what the allocator's humanizer still has queued. Message thread. */
    void discardQueued() { humanizer.discardQueued(); }

    /** Poly mode on or off: the millisecond step runs only while active. Message thread. */
    void setActive (bool active);

    /** Called on the scheduler thread (or a test's thread). */
    int64_t nextDueTick() override;
    /** Called on the scheduler thread (or a test's thread). */
    void runDueTicks (int64_t nowTick) override;

    /** The note in each slot, -1 when free. */
    std::array<int, 8> getSlotNotes();
    /** The remembered full chord, lowest slot first; empty when forgotten. */
    std::vector<int> getVoiceMemory();
    int getNumHeldNotes();

private:
    static constexpr int numSlots = MatrixModel::numVoices;

    void catchUp();
    int64_t nextEventTick() const;
    void skipQuietTicks (int64_t count);
    void tick();
    void analyse();
    void expireMemory();
    bool anySlotSounding (int voices) const;

    /** Places held notes in free slots; false when it released voices instead, in which
        case the next tick divides the notes again. */
    bool assignNotes (float velocity, int channel, int note, int slot);
    void releaseUpwards (int slot, int note, int voices);
    void releaseDownwards (int slot, int note);
    void releaseSlot (int note, int slot);
    void releaseAllVoices();
    void updateVoiceMemory();
    void sendToVoice (const juce::MidiMessage& m, int voice);
    bool isInSlot (int note, int voices) const;
    int numVoices() const;
    int waitTime() const;
    int memoryResetTime() const;

    MatrixModel& matrix;
    SettingsModel& settings;
    TickScheduler& scheduler;

    // Guards everything below; held for a note, a tick and a reset as a whole.
    std::recursive_mutex lock;
    bool active = false;
    int64_t lastTick = 0; // the last tick whose step has been applied

    std::vector<juce::MidiMessage> heldNotes;
    int analysisCountdown = -1;
    std::array<int, numSlots> slotNote;
    // The voice each slot's note was sent to, so its note-off reaches the same rows even
    // when the number of voices changed while it sounded.
    std::array<int, numSlots> slotVoice;
    std::vector<int> voiceMemory;
    bool memoryArmed = false;
    int memoryCountdown = 1000;

    MatrixModel::Targets targets;
    std::vector<juce::MidiMessage> unplaced;
    Humanizer humanizer;

    JUCE_DECLARE_NON_COPYABLE (PolyVoiceAllocator)
};
