#pragma once

#include "ports/JackMidiRingDrain.h"

#include <jack/types.h>

#include <cmath>

/** Where one JACK process cycle lies on JACK's clock, as jack_get_cycle_times reports it:
    the moment of its first frame and JACK's filtered estimate of the next cycle's. That is
    enough to map moments to frames of the cycle and back without the frame counter, which
    no longer matches the clock once the server has skipped cycles. */
struct JackCycleTiming
{
    /** Moments further ahead than this are no moments of ours (a clock that is not JACK's):
        they are not waited for, so that they cannot hold up a port. */
    static constexpr jack_time_t furthestAheadUsecs = 1000000;

    jack_time_t startUsecs = 0;
    jack_time_t nextUsecs = 0;
    jack_nframes_t numFrames = 0;

    bool isValid() const noexcept { return numFrames > 0 && nextUsecs > startUsecs; }

    /** Where an event meant for the moment `usecs` goes when every event leaves exactly one
        period after its moment: the frame of that moment one period on (rounded to the
        nearest), if it lies in this cycle; late if it lay in a cycle that has gone; in a
        later cycle if it is still to come. Only for a valid timing. Any thread. */
    CyclePlacement placeOnePeriodAfter (jack_time_t usecs) const noexcept
    {
        if (usecs > startUsecs && usecs - startUsecs > furthestAheadUsecs)
            return CyclePlacement::tooLate();

        // Differences of unsigned times, taken as signed before they become frames.
        const auto sinceStart = (double) (juce::int64) (usecs - startUsecs);
        const auto cycleLength = (double) (juce::int64) (nextUsecs - startUsecs);
        const auto frame = std::floor (sinceStart * (double) numFrames / cycleLength + 0.5) + (double) numFrames;

        if (frame < 0.0)
            return CyclePlacement::tooLate();
        if (frame >= (double) numFrames)
            return CyclePlacement::notYet();
        return CyclePlacement::at ((jack_nframes_t) frame);
    }

    /** The moment of a frame of this cycle. Only for a valid timing. Any thread. */
    jack_time_t timeOfFrame (jack_nframes_t frame) const noexcept
    {
        return startUsecs + (jack_time_t) std::llround ((double) frame * (double) (nextUsecs - startUsecs) / (double) numFrames);
    }
};
