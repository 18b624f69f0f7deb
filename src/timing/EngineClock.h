#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

/** A moment on std::chrono::steady_clock (CLOCK_MONOTONIC on Linux): how the engine and
    the ports tell each other when. A port kit whose system keeps another clock converts. */
using SteadyTime = std::chrono::steady_clock::time_point;

/** The time base of everything timed in the engine: milliseconds of a monotonic clock.

    The engine works in whole-millisecond ticks; tick n is the moment the clock reads n ms.
    Tests use ManualEngineClock and advance it one millisecond at a time. */
class EngineClock
{
public:
    virtual ~EngineClock() = default;

    /** Milliseconds since this clock's origin, with fractions. Any thread. */
    virtual double nowMs() const = 0;

    /** The latest whole-millisecond tick that has begun. Any thread. */
    int64_t nowTick() const { return (int64_t) nowMs(); }

    /** The moment on the steady clock at which this clock reads `ms`: how the engine tells
        the ports when a message is meant to leave. Any thread. */
    virtual SteadyTime toSteadyTime (double ms) const = 0;

    /** What this clock reads at a moment of the steady clock. Any thread. */
    virtual double fromSteadyTime (SteadyTime moment) const = 0;
};

/** The real clock: std::chrono::steady_clock, origin at construction. */
class SteadyEngineClock final : public EngineClock
{
public:
    double nowMs() const override { return fromSteadyTime (std::chrono::steady_clock::now()); }

    SteadyTime toSteadyTime (double ms) const override
    {
        return origin + std::chrono::duration_cast<SteadyTime::duration> (std::chrono::duration<double, std::milli> (ms));
    }

    double fromSteadyTime (SteadyTime moment) const override
    {
        return std::chrono::duration<double, std::milli> (moment - origin).count();
    }

    std::chrono::steady_clock::time_point timePointOf (int64_t tick) const
    {
        return origin + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::milliseconds (tick));
    }

private:
    const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
};

/** A clock that only moves when told to; for tests. Its readings sit on the steady clock
    at that clock's epoch plus the reading, so a test knows which moment a reading gives. */
class ManualEngineClock final : public EngineClock
{
public:
    double nowMs() const override { return (double) ms.load(); }

    SteadyTime toSteadyTime (double readingMs) const override
    {
        return SteadyTime()
               + std::chrono::duration_cast<SteadyTime::duration> (std::chrono::duration<double, std::milli> (readingMs));
    }

    double fromSteadyTime (SteadyTime moment) const override
    {
        return std::chrono::duration<double, std::milli> (moment.time_since_epoch()).count();
    }

    void advance (int64_t milliseconds = 1) { ms += milliseconds; }
    void set (int64_t milliseconds) { ms = milliseconds; }

private:
    std::atomic<int64_t> ms { 0 };
};
