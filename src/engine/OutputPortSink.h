#pragma once

#include <juce_core/juce_core.h>

/** Where the engine's output bytes go: the 32 output ports by index. The port kit
    implements it; tests record. */
class OutputPortSink
{
public:
    virtual ~OutputPortSink() = default;

    /** Number of connected output ports; indices at or beyond it are dropped. Any thread. */
    virtual int getNumConnectedPorts() const = 0;

    /** Sends one complete MIDI message on a port. Called on the delayed-message thread
        (and on the message thread for all-notes-off); must not block. */
    virtual void sendToPort (int portIndex, const juce::uint8* data, int numBytes) = 0;
};
