#pragma once

/** Asks the kernel to keep the processors' wake-up latency short while held.

    Due MIDI messages are sent by a thread that sleeps until their deadline. On machines
    whose idle processors take long to come back (deep idle states, virtual machines that
    halt an idle processor), that thread can wake a millisecond late. On Linux the kernel's
    CPU latency request (/dev/cpu_dma_latency) keeps idle processors able to wake at once
    for as long as the request's file stays open; everywhere else, and where the program
    may not open that file, holding does nothing.

    Not thread-safe: one thread (the scheduler's) holds and releases it. */
class WakeLatencyRequest
{
public:
    WakeLatencyRequest() = default;
    ~WakeLatencyRequest() { release(); }

    /** Makes the request if it is not held yet. Returns whether it is held. Once the
        request could not be made it is not tried again (the thread holds it often). */
    bool hold();

    /** Withdraws the request (idempotent). */
    void release();

    bool isHeld() const noexcept { return fd >= 0; }

private:
    int fd = -1;
    bool refused = false;

    WakeLatencyRequest (const WakeLatencyRequest&) = delete;
    WakeLatencyRequest& operator= (const WakeLatencyRequest&) = delete;
};
