#pragma once

#include "timing/EngineClock.h"

#include <juce_core/juce_core.h>

/** Where the engine's output bytes go: the 32 output ports by index. The port kit
    implements it; tests record. */
class OutputPortSink
{
public:
    virtual ~OutputPortSink() = default;

    /** Number of connected output ports; indices at or beyond it are dropped. Any thread. */
    virtual int getNumConnectedPorts() const = 0;

    /** Sends one complete MIDI message on a port. `moment` is when the engine sends it: for
        a message of the delayed-message queue the moment it was queued for (its tick, or
        its input event's own moment plus its delay, see DelayedMessageQueue), the clock's
        present for one sent directly. Ports that keep time place every message at its
        moment plus one constant latency, so messages keep their spacing; others send at
        once. Called on the delayed-message thread (and on the message thread for
        all-notes-off); must not block. */
    virtual void sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment) = 0;
};
