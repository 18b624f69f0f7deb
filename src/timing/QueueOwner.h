#pragma once

#include <juce_core/juce_core.h>

/** Anything that gets its delayed messages back from the delayed-message queue is
    identified there by a random 64-bit id. */
class QueueOwner
{
public:
    QueueOwner() : queueOwnerId (juce::Random::getSystemRandom().nextInt64()) {}

    juce::int64 queueOwnerId;
};
