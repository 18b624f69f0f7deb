#pragma once

#include "engine/Humanizer.h"
#include "matrix/MatrixModel.h"

#include <functional>
#include <mutex>
#include <vector>

/** The mono line follower: one note sounds at a time on the rows of voice 0. Notes
    pressed while it sounds wait silently; when the sounding note is released the waiting
    note nearest in pitch (the higher on a tie) takes over at once, as a legato step. */
class MonoStage
{
public:
    MonoStage (MatrixModel& matrix, SettingsModel& settings, DelayedMessageQueue& timer);

    /** Set by the engine to its row output before any note arrives. */
    std::function<void (juce::MidiMessage&, int row)> output;

    /** A note-on or note-off inside the range. Called on an input thread. */
    void processNote (const juce::MidiMessage& m);

    /** Back to silent; sends nothing (the caller silences the outputs). Message thread. */
    void reset();

    /** As reset, and drops what the humanizer still has queued. Message thread. */
    void silence()
    {
        humanizer.discardQueued();
        reset();
    }

    /** The mono stage's humanizer; the engine also sends split notes and controllers through it. */
    Humanizer& getHumanizer() noexcept { return humanizer; }

    int getCurrentNote();
    int getNumWaitingNotes();

private:
    MatrixModel& matrix;
    std::mutex lock;
    int currentNote = -1;
    std::vector<juce::MidiMessage> waitingNotes;
    std::vector<juce::MidiMessage> extras;
    MatrixModel::Targets targets;
    Humanizer humanizer;
};
