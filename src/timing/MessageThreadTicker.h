#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Calls a function on the message thread at a steady interval, costing one wake-up of the
    message thread per call and nothing else. The framework's timers wake their own thread
    twice per call (once for the due time, once when the message thread is done) and every
    100 ms besides; for something that runs all evening that is not free.

    On Linux the interval is a timer file descriptor watched by the message loop; elsewhere
    a framework timer does the job. Message thread: construction, destruction, the calls. */
class MessageThreadTicker
{
public:
    /** Ticks from now on, unless made stopped (then it costs nothing until start()). */
    MessageThreadTicker (int intervalMs, std::function<void()> onTick, bool startRunning = true);
    ~MessageThreadTicker();

    /** Starts ticking, the first tick one interval from now; stops ticking. Either may be
        called from the tick itself. */
    void start();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadTicker)
};
