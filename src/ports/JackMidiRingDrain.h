#pragma once

#include "ports/MidiByteRing.h"

#include <jack/midiport.h>

/** Fills a JACK MIDI output buffer for one cycle from a ring of queued events: the buffer
    is cleared, then events go in at the cycle's first frame, in the order they were
    queued. An event that could never fit (empty, or larger than an empty buffer holds) is
    discarded and reported to `dropped()` rather than block the port for good; what does not
    fit into this cycle's buffer waits for the next one. `written (bytes, size)` sees each
    event placed. Process thread: does not wait or allocate. */
template <typename Dropped, typename Written>
void fillJackMidiBuffer (MidiByteRing& queue, void* buffer, Dropped&& dropped, Written&& written)
{
    jack_midi_clear_buffer (buffer);
    const auto roomWhenEmpty = jack_midi_max_event_size (buffer);

    MidiByteRing::Header header;
    while (queue.peek (header))
    {
        if (header.size == 0 || header.size > roomWhenEmpty)
        {
            queue.discard();
            dropped();
            continue;
        }
        if (header.size > jack_midi_max_event_size (buffer))
            break;
        auto* dest = jack_midi_event_reserve (buffer, 0, header.size);
        if (dest == nullptr)
            break;
        queue.pop (dest);
        written (dest, header.size);
    }
}
