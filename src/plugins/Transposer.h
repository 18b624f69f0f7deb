#pragma once

#include "plugins/RowPlugin.h"

#include <atomic>

/** A Transposer's only setting. */
struct TransposerSettings
{
    /** Semitones added to every note; any value (results wrap within 0..127). */
    int semitones = 0;
};

/** Shifts the note number of every Note On and Note Off passing its slot by a signed number
    of semitones, wrapping within 0..127. The engine's threads read the value from an
    atomic that every change on the message thread updates. */
class Transposer : public RowPlugin
{
public:
    static constexpr const char* typeNameText = "Transpose";

    explicit Transposer (int rowIndex);

    /** Message thread. */
    const TransposerSettings& getSettings() const noexcept { return settings; }
    /** Message thread. */
    void setSettings (const TransposerSettings& newSettings);
    /** A step button's change (+1, -1, +12, -12), from the current value; no limit but the
        int range. Message thread. */
    void step (int semitones);

    /** One pair: ("CurrentTransposition", the value in decimal). */
    ParamList getParams() const override;
    /** Takes the first value, whatever its name, as an integer (text that is no number: 0). */
    void setParams (const ParamList& list) override;

    /** Called on an engine thread. */
    bool processMessage (juce::MidiMessage& message) override;

    /** The value the engine uses. Any thread. */
    int getTransposition() const noexcept { return transposition.load (std::memory_order_relaxed); }

private:
    TransposerSettings settings;
    std::atomic<int> transposition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transposer)
};
