#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <vector>

/** Sits between the engine and the on-screen keyboard: keeps which notes are down on the
    inputs (for the keyboard to show), the held-note count and the sustain pedal value that
    decide whether a preset change must wait for the keys to come up.

    The engine calls processMessage on its input threads; the notes' states are atomics, and
    the listeners hear of changes on the message thread, a burst (a chord) in one call. */
class HeldNotes : private juce::AsyncUpdater
{
public:
    static constexpr int numNotes = 128;
    using NoteSet = std::bitset<numNotes>;

    ~HeldNotes() override { cancelPendingUpdate(); }

    std::atomic<int> heldNoteCount{0};
    std::atomic<int> sustainValue{0};

    /** Called on an input thread (or the message thread, for keys played with the mouse)
        for every incoming note and sustain pedal message. Takes no lock; a changed note
        posts one notification to the message thread until it has been delivered. */
    void processMessage (const juce::MidiMessage& m)
    {
        if (m.isController() && m.getControllerNumber() == 64)
        {
            sustainValue = m.getControllerValue();
            return;
        }
        if (!m.isNoteOnOrOff())
            return;

        const bool on = m.isNoteOn();
        countNote (on);

        // Malformed input may carry a data byte above 127: it counts, but there is no such note.
        const auto note = m.getNoteNumber();
        if (note < 0 || note >= numNotes)
            return;
        const auto bit = (std::uint64_t) 1 << (note % 64);
        auto& word = down[(size_t) (note / 64)];
        const auto before = on ? word.fetch_or (bit) : word.fetch_and (~bit);
        if (((before & bit) != 0) != on)
        {
            changed[(size_t) (note / 64)].fetch_or (bit);
            triggerAsyncUpdate();
        }
    }


    /** Forgets every held note and the sustain pedal, for when their note-offs can no longer
        come (an input gone, the ports made again) or should not be waited for (power off,
        bypass). The keys shown down go up. Any thread. */
    void releaseAll()
    {
        heldNoteCount.store (0);
        sustainValue.store (0);
        bool any = false;
        for (size_t w = 0; w < down.size(); ++w)
            if (const auto bits = down[w].exchange (0); bits != 0)
            {
                changed[w].fetch_or (bits);
                any = true;
            }
        if (any)
            triggerAsyncUpdate();
    }

    /** Notes count as held while a key is down or the sustain pedal is not up. Any thread. */
    bool areNotesHeld() const noexcept { return heldNoteCount.load() > 0 || sustainValue.load() != 0; }

    /** Whether the last message for this note was a note-on with a velocity. Any thread. */
    bool isNoteDown (int note) const noexcept
    {
        if (note < 0 || note >= numNotes)
            return false;
        return (down[(size_t) (note / 64)].load() >> (note % 64) & 1) != 0;
    }

    /** Told on the message thread which notes went down or up since the last call. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void notesChanged (const NoteSet& changedNotes) = 0;
    };

    /** Message thread. */
    void addListener (Listener* l)
    {
        if (std::find (listeners.begin(), listeners.end(), l) == listeners.end())
            listeners.push_back (l);
    }
    void removeListener (Listener* l) { listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end()); }

    /** Delivers a pending notification now instead of from the message loop. Message thread. */
    void deliverPendingChanges() { handleUpdateNowIfNeeded(); }

private:
    /** Counts a note-on up and a note-off down, never below zero: a note-off whose note-on
        was forgotten (see releaseAll) must not leave the count short for ever. Any thread. */
    void countNote (bool noteOn) noexcept
    {
        if (noteOn)
        {
            heldNoteCount.fetch_add (1);
            return;
        }
        auto value = heldNoteCount.load();
        while (value > 0 && ! heldNoteCount.compare_exchange_weak (value, value - 1))
        {
        }
    }

    void handleAsyncUpdate() override
    {
        NoteSet notes;
        for (size_t w = 0; w < changed.size(); ++w)
        {
            const auto bits = changed[w].exchange (0);
            for (int b = 0; b < 64; ++b)
                if ((bits >> b & 1) != 0)
                    notes.set (w * 64 + (size_t) b);
        }
        if (notes.none())
            return;
        // A listener may remove itself (or another) while being told.
        const auto toTell = listeners;
        for (auto* l : toTell)
            if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
                l->notesChanged (notes);
    }

    std::array<std::atomic<std::uint64_t>, 2> down{}, changed{};
    std::vector<Listener*> listeners;
};
