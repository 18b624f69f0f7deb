#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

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
};

/** The real clock: std::chrono::steady_clock, origin at construction. */
class SteadyEngineClock final : public EngineClock
{
public:
    double nowMs() const override
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - origin).count();
    }

    std::chrono::steady_clock::time_point timePointOf (int64_t tick) const
    {
        return origin + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::milliseconds (tick));
    }

private:
    const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
};

/** A clock that only moves when told to; for tests. */
class ManualEngineClock final : public EngineClock
{
public:
    double nowMs() const override { return (double) ms.load(); }
    void advance (int64_t milliseconds = 1) { ms += milliseconds; }
    void set (int64_t milliseconds) { ms = milliseconds; }

private:
    std::atomic<int64_t> ms { 0 };
};
