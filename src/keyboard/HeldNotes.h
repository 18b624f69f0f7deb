#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

/** Sits between the engine and the on-screen keyboard: shows every incoming message and
    keeps the held-note count and the sustain pedal value that decide whether a preset
    change must wait for the keys to come up. */
class HeldNotes
{
public:
    /** Called on the thread that delivered the message (an input thread). */
    std::function<void (const juce::MidiMessage&)> onMessage;

    std::atomic<int> heldNoteCount { 0 };
    std::atomic<int> sustainValue { 0 };

    /** Called on an input thread for every incoming message. */
    void processMessage (const juce::MidiMessage& m)
    {
        if (onMessage != nullptr)
            onMessage (m);

        if (m.isController() && m.getControllerNumber() == 64)
            sustainValue = m.getControllerValue();
        else if (m.isNoteOn())
            ++heldNoteCount;
        else if (m.isNoteOff())
            --heldNoteCount;
    }

    /** Notes count as held while a key is down or the sustain pedal is not up. */
    bool areNotesHeld() const noexcept { return heldNoteCount.load() > 0 || sustainValue.load() != 0; }
};
