/*
 * Implements the mono line follower. processNote, under one mutex, keeps the sounding note and a
 * list of waiting note-ons, and sends through the humanizer to voice 0's rows; the humanizer's
 * output reaches the engine through the output function. reset and the getters take the same lock,
 * so they only ever see a note's handling as a whole.
 */
#include "engine/MonoStage.h"

#include <cstdlib>

MonoStage::MonoStage (MatrixModel& m, SettingsModel& settings, DelayedMessageQueue& timer)
    : matrix (m), humanizer (settings, timer)
{
    waitingNotes.reserve (128);
    extras.reserve (1);
    targets.ports.reserve (MatrixModel::numRows);
    targets.rows.reserve (MatrixModel::numRows);
    // Output may be unset at construction; the check drops humanized messages until the engine
    // sets it.
    humanizer.output = [this] (juce::MidiMessage& msg, int row) {
        if (output != nullptr)
            output (msg, row);
    };
}

void MonoStage::processNote (const juce::MidiMessage& m)
{
    // One note's handling, hand-over to the humanizer included, happens as a whole.
    const std::lock_guard<std::mutex> guard (lock);
    const auto n = m.getNoteNumber();

    // A note-on of velocity 0 is not isNoteOn in JUCE but is isNoteOff, so it takes the release
    // path.
    if (m.isNoteOn())
    {
        if (currentNote == -1)
        {
            currentNote = n;
            matrix.getTargetsForVoice (0, targets);
            humanizer.sendToRows (m, targets.rows);
        }
        else if (waitingNotes.size() < 512)
        {
            // Once 512 notes are waiting, further note-ons are dropped silently.
            waitingNotes.push_back (m);
        }
        return;
    }

    if (! m.isNoteOff())
        return;

    if (n != currentNote)
    {
        // Releasing a note that is not sounding removes every waiting copy of it and sends
        // nothing.
        waitingNotes.erase (std::remove_if (waitingNotes.begin(), waitingNotes.end(),
                                            [n] (const juce::MidiMessage& w) { return w.getNoteNumber() == n; }),
                            waitingNotes.end());
        return;
    }

    matrix.getTargetsForVoice (0, targets);

    // With nothing waiting, the line ends and only the note-off is sent.
    if (waitingNotes.empty())
    {
        currentNote = -1;
        humanizer.sendToRows (m, targets.rows);
        return;
    }

    size_t best = 0;
    auto bestDistance = std::abs (n - waitingNotes[0].getNoteNumber());
    for (size_t i = 1; i < waitingNotes.size(); ++i)
    {
        const auto note = waitingNotes[i].getNoteNumber();
        const auto distance = std::abs (n - note);
        // The nearest pitch wins, and the higher note on a tie: releasing 60 with 58 and 62
        // waiting chooses 62.
        if (distance < bestDistance || (distance == bestDistance && note > waitingNotes[best].getNoteNumber()))
        {
            best = i;
            bestDistance = distance;
        }
    }

    extras.clear();
    extras.push_back (waitingNotes[best]);
    waitingNotes.erase (waitingNotes.begin() + (std::ptrdiff_t) best);
    currentNote = extras.front().getNoteNumber();
    // The note-off and the chosen waiting note-on go to the humanizer together, so the step has no
    // gap.
    humanizer.sendToRows (m, extras, targets.rows);
}

void MonoStage::reset()
{
    const std::lock_guard<std::mutex> guard (lock);
    currentNote = -1;
    waitingNotes.clear();
}

int MonoStage::getCurrentNote()
{
    const std::lock_guard<std::mutex> guard (lock);
    return currentNote;
}

int MonoStage::getNumWaitingNotes()
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) waitingNotes.size();
}
