#include "timing/TickScheduler.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <pthread.h>
#include <sched.h>

#if defined(__linux__)
 #include <sys/prctl.h>
#endif

TickScheduler::TickScheduler (EngineClock& c, bool startThread) : clock (c)
{
    if (startThread)
        thread = std::thread ([this] { threadLoop(); });
}

TickScheduler::~TickScheduler()
{
    stop();
}

void TickScheduler::stop()
{
    {
        const std::lock_guard<std::mutex> lock (wakeLock);
        stopRequested = true;
    }
    wakeCondition.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void TickScheduler::addClient (TickClient& client)
{
    {
        const std::lock_guard<std::recursive_mutex> lock (clientLock);
        clients.push_back (&client);
    }
    wake();
}

void TickScheduler::removeClient (TickClient& client)
{
    const std::lock_guard<std::recursive_mutex> lock (clientLock);
    clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());
}

void TickScheduler::wake()
{
    {
        const std::lock_guard<std::mutex> lock (wakeLock);
        wakeRequested = true;
    }
    wakeCondition.notify_one();
}

int64_t TickScheduler::runClients (int64_t nowTick)
{
    const std::lock_guard<std::recursive_mutex> lock (clientLock);
    // Index loop: a client may add another client while it runs.
    for (size_t i = 0; i < clients.size(); ++i)
        if (clients[i]->nextDueTick() <= nowTick)
            clients[i]->runDueTicks (nowTick);

    auto next = TickClient::noTick;
    for (auto* c : clients)
        next = std::min (next, c->nextDueTick());
    return next;
}

void TickScheduler::runDue()
{
    runClients (clock.nowTick());
}

void TickScheduler::threadLoop()
{
#if defined(__linux__)
    // Wake as close to the deadline as the kernel can; the default slack is 50 µs.
    prctl (PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    // Outputs must leave on time even while other programs load the machine: ask for a
    // real-time priority (the thread sleeps whenever nothing is due). Without the right
    // to it, the thread keeps its normal priority.
    sched_param param {};
    param.sched_priority = juce::jlimit (sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO), 70);
    pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
    auto* steady = dynamic_cast<SteadyEngineClock*> (&clock);
    WakeLatencyRequest wakeLatency;
    int64_t lastBusyTick = 0;

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (wakeLock);
            if (stopRequested)
                return;
            wakeRequested = false;
        }

        const auto next = runClients (clock.nowTick());
        wakeCount.fetch_add (1, std::memory_order_relaxed);

        // Hold the wake-up latency request while anything is due, and a while longer.
        auto wakeAt = next;
        if (next != TickClient::noTick)
        {
            lastBusyTick = clock.nowTick();
            if (! wakeLatency.isHeld())
                holdingWakeLatency = wakeLatency.hold();
        }
        else if (wakeLatency.isHeld())
        {
            const auto releaseTick = lastBusyTick + wakeLatencyLingerMs.load();
            if (clock.nowTick() >= releaseTick)
            {
                wakeLatency.release();
                holdingWakeLatency = false;
            }
            else
            {
                wakeAt = releaseTick;
            }
        }

        std::unique_lock<std::mutex> lock (wakeLock);
        auto ready = [this] { return wakeRequested || stopRequested; };
        if (wakeAt == TickClient::noTick)
            wakeCondition.wait (lock, ready);
        else if (steady != nullptr)
            wakeCondition.wait_until (lock, steady->timePointOf (wakeAt), ready);
        else
            wakeCondition.wait_for (lock, std::chrono::duration<double, std::milli> ((double) wakeAt - clock.nowMs()), ready);
    }
}
