#include "timing/MessageThreadTicker.h"

#if JUCE_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

struct MessageThreadTicker::Impl
{
    Impl (int intervalMs, std::function<void()> tick) : onTick (std::move (tick))
    {
        fd = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0)
        {
            fallback = std::make_unique<Fallback> (intervalMs, onTick);
            return;
        }

        itimerspec spec {};
        spec.it_interval.tv_sec = intervalMs / 1000;
        spec.it_interval.tv_nsec = (long) (intervalMs % 1000) * 1000000L;
        spec.it_value = spec.it_interval;
        ::timerfd_settime (fd, 0, &spec, nullptr);

        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int handle) {
            // How many intervals passed does not matter: one call catches up.
            juce::uint64 expirations = 0;
            if (::read (handle, &expirations, sizeof (expirations)) == (ssize_t) sizeof (expirations) && onTick != nullptr)
                onTick();
        });
    }

    ~Impl()
    {
        if (fd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            ::close (fd);
        }
    }

    struct Fallback : private juce::Timer
    {
        Fallback (int intervalMs, std::function<void()> tick) : onTick (std::move (tick)) { startTimer (intervalMs); }
        ~Fallback() override { stopTimer(); }
        void timerCallback() override
        {
            if (onTick != nullptr)
                onTick();
        }
        std::function<void()> onTick;
    };

    std::function<void()> onTick;
    int fd = -1;
    std::unique_ptr<Fallback> fallback;
};
#else
struct MessageThreadTicker::Impl : private juce::Timer
{
    Impl (int intervalMs, std::function<void()> tick) : onTick (std::move (tick)) { startTimer (intervalMs); }
    ~Impl() override { stopTimer(); }
    void timerCallback() override
    {
        if (onTick != nullptr)
            onTick();
    }
    std::function<void()> onTick;
};
#endif

MessageThreadTicker::MessageThreadTicker (int intervalMs, std::function<void()> onTick)
    : impl (std::make_unique<Impl> (intervalMs, std::move (onTick)))
{
}

MessageThreadTicker::~MessageThreadTicker() = default;
