#pragma once

#include "timing/EngineClock.h"
#include "timing/WakeLatencyRequest.h"

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

/** Something that has work due at given millisecond ticks. */
class TickClient
{
public:
    static constexpr int64_t noTick = std::numeric_limits<int64_t>::max();

    virtual ~TickClient() = default;

    /** The earliest tick at which this client has work, or noTick. Called on the
        scheduler's thread (or the test's thread) with no scheduler lock held. */
    virtual int64_t nextDueTick() = 0;

    /** Does all work due at or before nowTick. Called on the scheduler's thread. */
    virtual void runDueTicks (int64_t nowTick) = 0;
};

/** One thread that sleeps until the earliest tick any client has work at, runs it, and
    sleeps again. Nothing wakes while nothing is due; a client that gets earlier work
    calls wake(). Deadlines are absolute milliseconds of the clock, so delays never drift.

    Without a thread (tests), runDue() performs the same step on the caller's thread. */
class TickScheduler
{
public:
    /** With a SteadyEngineClock and startThread true, a real-time thread serves the
        clients; otherwise the owner calls runDue(). */
    TickScheduler (EngineClock& clock, bool startThread);
    ~TickScheduler();

    EngineClock& getClock() const noexcept { return clock; }

    void addClient (TickClient&);
    /** Returns once the client is not being run and will not be run again. */
    void removeClient (TickClient&);

    /** Tells the thread that some client's next due tick may be earlier than it knows.
        Any thread; never blocks for long. */
    void wake();

    /** Runs every client's due work for the clock's current tick. Test thread. */
    void runDue();

    /** Stops the thread (idempotent). */
    void stop();

    /** How many times the thread woke up; for the idle-cost measurements. */
    uint64_t getWakeCount() const noexcept { return wakeCount.load(); }

    /** The thread asks for short processor wake-ups (see WakeLatencyRequest) while work is
        due and for this long after the last of it, so that a player's next note finds the
        machine awake; then it withdraws the request. Call before work is queued. */
    void setWakeLatencyLingerMs (int64_t ms) noexcept { wakeLatencyLingerMs = ms; }

    /** Whether the thread currently holds its wake-up latency request. Any thread. */
    bool isHoldingWakeLatency() const noexcept { return holdingWakeLatency.load(); }

private:
    void threadLoop();
    int64_t runClients (int64_t nowTick);

    EngineClock& clock;
    std::recursive_mutex clientLock;
    std::vector<TickClient*> clients;

    std::mutex wakeLock;
    std::condition_variable wakeCondition;
    bool wakeRequested = false;
    bool stopRequested = false;
    std::atomic<uint64_t> wakeCount { 0 };
    std::atomic<int64_t> wakeLatencyLingerMs { 5000 };
    std::atomic<bool> holdingWakeLatency { false };
    std::thread thread;
};
