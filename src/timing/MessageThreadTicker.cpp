/*
 * Calls a function on the message thread at a fixed interval. On Linux, Impl arms a non-blocking
 * monotonic timerfd and has the framework's Linux event loop watch it; each readable event drains
 * the expiration count and calls onTick once. If the timerfd cannot be made, a nested framework
 * Timer (Fallback) does the ticking. On other systems Impl is itself a framework Timer. The public
 * class forwards start and stop to Impl.
 */
#include "timing/MessageThreadTicker.h"

#if JUCE_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

struct MessageThreadTicker::Impl
{
    Impl (int intervalMs, std::function<void()> tick, bool startRunning) : interval (intervalMs), onTick (std::move (tick))
    {
        fd = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0)
        {
            // Returning here leaves fd at -1, so the destructor skips the descriptor cleanup, and
            // arm() goes to the fallback instead.
            fallback = std::make_unique<Fallback> (intervalMs, onTick, startRunning);
            return;
        }

        // Arming before the callback is registered loses nothing: the descriptor stays readable
        // until it is read.
        if (startRunning)
            start();

        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int handle) {
            // How many intervals passed does not matter: one call catches up.
            juce::uint64 expirations = 0;
            // The read resets the expiration count. Three missed intervals still give one tick. A
            // read with nothing pending fails on this non-blocking descriptor, and then no tick is
            // made.
            if (::read (handle, &expirations, sizeof (expirations)) == (ssize_t) sizeof (expirations) && onTick != nullptr)
                onTick();
        });
    }

    void start() { arm (interval); }
    void stop() { arm (0); }

    /** A zero interval disarms the timer. */
    void arm (int intervalMs)
    {
        if (fallback != nullptr)
        {
            if (intervalMs > 0)
                fallback->startTimer (intervalMs);
            else
                fallback->stopTimer();
            return;
        }
        // For example, 1500 ms gives tv_sec 1 and tv_nsec 500000000. With it_value equal to the
        // period, the first expiry comes one interval from now. Zero makes it_value zero, which
        // disarms the timer.
        itimerspec period {};
        period.it_interval.tv_sec = intervalMs / 1000;
        period.it_interval.tv_nsec = (long) (intervalMs % 1000) * 1000000L;
        period.it_value = period.it_interval;
        ::timerfd_settime (fd, 0, &period, nullptr);
    }

    ~Impl()
    {
        if (fd >= 0)
        {
            // Unregistered before closing, so the loop never watches a closed descriptor number.
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            ::close (fd);
        }
    }

    // Only built when timerfd_create failed.
    struct Fallback : public juce::Timer
    {
        Fallback (int intervalMs, std::function<void()> tick, bool startRunning) : onTick (std::move (tick))
        {
            if (startRunning)
                startTimer (intervalMs);
        }
        ~Fallback() override { stopTimer(); }
        void timerCallback() override
        {
            if (onTick != nullptr)
                onTick();
        }
        std::function<void()> onTick;
    };

    const int interval;
    std::function<void()> onTick;
    int fd = -1;
    std::unique_ptr<Fallback> fallback;
};
#else
struct MessageThreadTicker::Impl : private juce::Timer
{
    Impl (int intervalMs, std::function<void()> tick, bool startRunning) : interval (intervalMs), onTick (std::move (tick))
    {
        if (startRunning)
            start();
    }
    ~Impl() override { stopTimer(); }
    void start() { startTimer (interval); }
    void stop() { stopTimer(); }
    const int interval;
    void timerCallback() override
    {
        if (onTick != nullptr)
            onTick();
    }
    std::function<void()> onTick;
};
#endif

MessageThreadTicker::MessageThreadTicker (int intervalMs, std::function<void()> onTick, bool startRunning)
    : impl (std::make_unique<Impl> (intervalMs, std::move (onTick), startRunning))
{
}

MessageThreadTicker::~MessageThreadTicker() = default;

void MessageThreadTicker::start() { impl->start(); }
void MessageThreadTicker::stop() { impl->stop(); }
