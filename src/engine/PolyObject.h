#pragma once

#include "engine/Humanizer.h"
#include "engine/TickScheduler.h"
#include "matrix/MatrixModel.h"

#include <array>
#include <functional>
#include <mutex>
#include <vector>

/** The poly voice allocator. Notes are collected for the analysis time, then divided by
    pitch among the active voices (slot 0 holds the lowest note; slot s sounds on voice
    N - 1 - s), with a memory of the last full chord so voices keep their place. */
class PolyObject : public TickClient
{
public:
    PolyObject (MatrixModel& matrix, SettingsModel& settings, DelayedMidiMessageTimer& timer);
    ~PolyObject() override;

    std::function<void (juce::MidiMessage&, int row)> output;

    /** Called on an input thread. */
    void processNote (const juce::MidiMessage& m);
    /** Message thread. */
    void reset();
    /** Message thread. */
    void setActive (bool active);

    int64_t nextDueTick() override;
    void runDueTicks (int64_t nowTick) override;

    /** The note in each slot, -1 when free. */
    std::array<int, 8> getSlotNotes();

private:
    MatrixModel& matrix;
    SettingsModel& settings;
    DelayedMidiMessageTimer& timer;
    std::recursive_mutex lock;
    std::array<int, 8> slotNote { -1, -1, -1, -1, -1, -1, -1, -1 };
    Humanizer humanizer;
};
