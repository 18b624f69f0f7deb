#pragma once

#include <juce_core/juce_core.h>

/** Anything that gets its delayed messages back from the delayed-message queue is
    identified there by a random 64-bit id. */
class DelayUser
{
public:
    DelayUser() : delayUserId (juce::Random::getSystemRandom().nextInt64()) {}

    juce::int64 delayUserId;
};
