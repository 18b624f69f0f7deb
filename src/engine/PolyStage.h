#pragma once

#include "engine/Humanizer.h"
#include "engine/PolyVoiceAllocator.h"
#include "matrix/MatrixModel.h"

#include <functional>

/** The poly stage: the voice allocator, plus the humanizer that the engine uses in poly
    mode for split-column notes and for controllers, pitch bend and channel pressure. */
class PolyStage
{
public:
    PolyStage (MatrixModel& matrix, SettingsModel& settings, DelayedMessageQueue& timer);

    /** Set by the engine to its row output before any note arrives. */
    std::function<void (juce::MidiMessage&, int row)> output;

    /** A note-on or note-off for the allocator. Called on an input thread. */
    void processNote (const juce::MidiMessage& m) { polyObject.processNote (m); }

    /** Releases the sounding voices and forgets everything. Message thread. */
    void reset() { polyObject.reset(); }

    /** As reset, and drops what the humanizers still have queued. Message thread. */
    void silence()
    {
        polyObject.discardQueued();
        splitHumanizer.discardQueued();
        reset();
    }

    /** Poly mode on or off: the allocator's timing runs only while it is on. Message thread. */
    void setActive (bool active) { polyObject.setActive (active); }

    Humanizer& getSplitHumanizer() noexcept { return splitHumanizer; }
    PolyVoiceAllocator& getAllocator() noexcept { return polyObject; }

private:
    PolyVoiceAllocator polyObject;
    Humanizer splitHumanizer;
};
