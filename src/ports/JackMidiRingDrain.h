#pragma once

#include "ports/MidiByteRing.h"

#include <jack/midiport.h>

/** Where the event at the head of a queue goes in the cycle being filled. */
struct CyclePlacement
{
    enum class Kind
    {
        /** At `frame` of this cycle. */
        atFrame,
        /** Its frame belonged to a cycle that has gone: at this cycle's first frame. */
        late,
        /** Its frame lies in a cycle still to come: it waits, and so does all queued after it. */
        laterCycle
    };

    Kind kind = Kind::atFrame;
    jack_nframes_t frame = 0;

    static constexpr CyclePlacement at (jack_nframes_t f) noexcept { return { Kind::atFrame, f }; }
    static constexpr CyclePlacement tooLate() noexcept { return { Kind::late, 0 }; }
    static constexpr CyclePlacement notYet() noexcept { return { Kind::laterCycle, 0 }; }
};

/** Fills a JACK MIDI output buffer of numFrames frames for one cycle from a ring of queued
    events, in the order they were queued: `place (header)` says where each one goes. No
    event goes before the one written ahead of it, so two events for the same frame, or an
    event placed earlier than the one before it, keep their order. An event that could
    never fit (empty, or larger than an empty buffer holds) is discarded and reported to
    `dropped()` rather than block the port for good; what does not fit into this cycle's
    buffer waits for the next one. `written (bytes, size, frame, late)` sees each event
    placed. Process thread: does not wait or allocate. */
template <typename Place, typename Dropped, typename Written>
void fillJackMidiBuffer (MidiByteRing& queue, void* buffer, jack_nframes_t numFrames, Place&& place, Dropped&& dropped,
                         Written&& written)
{
    jack_midi_clear_buffer (buffer);
    if (numFrames == 0)
        return;
    const auto roomWhenEmpty = jack_midi_max_event_size (buffer);

    jack_nframes_t earliestFrame = 0;
    MidiByteRing::Header header;
    while (queue.peek (header))
    {
        if (header.size == 0 || header.size > roomWhenEmpty)
        {
            queue.discard();
            dropped();
            continue;
        }

        const auto placement = place (static_cast<const MidiByteRing::Header&> (header));
        if (placement.kind == CyclePlacement::Kind::laterCycle)
            break;

        const bool late = placement.kind == CyclePlacement::Kind::late;
        auto frame = late ? jack_nframes_t (0) : juce::jmin (placement.frame, numFrames - 1);
        frame = juce::jmax (frame, earliestFrame);

        if (header.size > jack_midi_max_event_size (buffer))
            break;
        auto* dest = jack_midi_event_reserve (buffer, frame, header.size);
        if (dest == nullptr)
            break;
        queue.pop (dest);
        earliestFrame = frame;
        written (static_cast<const jack_midi_data_t*> (dest), (size_t) header.size, frame, late);
    }
}
