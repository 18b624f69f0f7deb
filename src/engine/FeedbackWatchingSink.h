#pragma once

#include "engine/LoopbackFeedbackGuard.h"
#include "engine/OutputPortSink.h"

/** Passes the engine's output on to another sink and shows every message to the loopback
    feedback guard first, so that an echo can never arrive before the guard knows what left.
    Chains with any other sink: it only adds the telling, and passes each message's moment
    on unchanged. Threads as OutputPortSink. */
class FeedbackWatchingSink final : public OutputPortSink
{
public:
    FeedbackWatchingSink (OutputPortSink& nextSink, LoopbackFeedbackGuard& feedbackGuard) : next (nextSink), guard (feedbackGuard)
    {
    }

    int getNumConnectedPorts() const override { return next.getNumConnectedPorts(); }

    void sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment) override
    {
        if (portIndex >= 0 && portIndex < next.getNumConnectedPorts())
            guard.noteSent (data, numBytes);
        next.sendToPort (portIndex, data, numBytes, moment);
    }

private:
    OutputPortSink& next;
    LoopbackFeedbackGuard& guard;
};
