#pragma once

#include "timing/DelayedMessageQueue.h"

/** What a plugin needs from the engine when it is built: the delayed-message queue its
    timing runs on (whose scheduler also carries the engine's clock). */
struct PluginContext
{
    DelayedMessageQueue& timer;

    /** The program's own queue. */
    static PluginContext program() { return { *DelayedMessageQueue::getInstance() }; }
};
