// Costs and timing of the engine core: a routed row against a bare queue push, one pass of
// the delayed-message queue, the lateness of due messages on the real clock, and the CPU an
// idle engine uses.
#include "engine/EngineFixture.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

using namespace partivox::test;

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1e-6;
}

double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[(size_t) std::min ((double) v.size() - 1, p * (double) (v.size() - 1))];
}
} // namespace

// The floor: copying a short message into a list that has its room already.
static void BM_BarePushIntoPreallocatedQueue (benchmark::State& state)
{
    std::vector<juce::MidiMessage> queue;
    queue.reserve (1024);
    const auto m = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    for (auto _ : state)
    {
        queue.push_back (m);
        if (queue.size() == 1024)
            queue.clear();
        benchmark::DoNotOptimize (queue.data());
    }
}
BENCHMARK (BM_BarePushIntoPreallocatedQueue);

// A second floor: the same push behind a mutex, as any queue shared between threads needs.
static void BM_LockedPushIntoPreallocatedQueue (benchmark::State& state)
{
    std::vector<juce::MidiMessage> queue;
    queue.reserve (1024);
    std::mutex lock;
    const auto m = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    for (auto _ : state)
    {
        const std::lock_guard<std::mutex> guard (lock);
        queue.push_back (m);
        if (queue.size() == 1024)
            queue.clear();
        benchmark::DoNotOptimize (queue.data());
    }
}
BENCHMARK (BM_LockedPushIntoPreallocatedQueue);

// What any later row costs at the least, whatever the engine does besides: the copy for a
// row is queued, handed to its owner in a pass, queued again for its port and handed to the
// port in the same pass. Here with nothing else: no locks, no random draws, no plugin chain,
// no bookkeeping, a sink that only counts.
static void BM_TwoQueuePassagesOnly (benchmark::State& state)
{
    struct Entry
    {
        juce::MidiMessage message;
        int owner;
        int argument;
    };
    std::vector<Entry> queue;
    queue.reserve (1024);
    juce::uint64 delivered = 0;
    std::function<void (juce::MidiMessage&, int)> toPort = [&] (juce::MidiMessage& m, int port) { delivered += (juce::uint64) (port + m.getRawDataSize()); };
    std::function<void (juce::MidiMessage&, int)> fromRow = [&] (juce::MidiMessage& m, int row) { queue.push_back ({ m, 1, row }); };
    const auto m = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    for (auto _ : state)
    {
        queue.push_back ({ m, 0, 3 });
        for (size_t i = 0; i < queue.size(); ++i)
        {
            auto e = std::move (queue[i]);
            (e.owner == 0 ? fromRow : toPort) (e.message, e.argument);
        }
        queue.clear();
    }
    benchmark::DoNotOptimize (delivered);
}
BENCHMARK (BM_TwoQueuePassagesOnly);

namespace
{
/** Ports that only fold what they are given into a checksum, about what handing bytes to a
    port's ring costs; the recording sink of the tests would dominate the figure. */
class ChecksumOutputs : public OutputPortSink
{
public:
    explicit ChecksumOutputs (EngineClock&) {}
    int getNumConnectedPorts() const override { return 32; }
    void sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment) override
    {
        sum += (juce::uint64) portIndex + (juce::uint64) moment.time_since_epoch().count();
        for (int i = 0; i < numBytes; ++i)
            sum = sum * 31 + data[i];
        ++count;
    }
    juce::uint64 sum = 0, count = 0;
};
} // namespace

// One note reaching N rows through the mono follower, the whole way to the ports: the
// humanizer, the queue passes that carry the copies for the later rows, each row's plugin
// chain, the sent-notes list and the port queue, for the note-on and its note-off.
// Reported per row and message, to compare with the bare push.
static void BM_RoutedRow (benchmark::State& state)
{
    const auto rows = (int) state.range (0);
    EngineParts<ManualEngineClock, false, ChecksumOutputs> rig;
    for (int r = 0; r < rows; ++r)
        rig.matrix.setCell (r, 0, true, false);
    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const auto noteOff = juce::MidiMessage::noteOff (1, 60);
    // The later rows' note-offs leave the humanizer 5 ms after their note-ons; every
    // note-off then waits the analysis time + 1 ms before its port.
    const auto waitTime = (int) rig.settings.getWaitTime();

    for (auto _ : state)
    {
        rig.processor.processIncomingMidiMessage (noteOn);
        rig.processor.processIncomingMidiMessage (noteOff);
        rig.clock.advance (6);
        rig.scheduler.runDue();
        rig.clock.advance (waitTime + 2);
        rig.scheduler.runDue();
    }

    if (rig.outputs.count != (juce::uint64) state.iterations() * 2 * (juce::uint64) rows)
        state.SkipWithError ("not every message reached its port");
    benchmark::DoNotOptimize (rig.outputs.sum);
    // Two messages per iteration, each to every row.
    state.SetItemsProcessed (state.iterations() * 2 * rows);
    state.counters["ns_per_row"] = benchmark::Counter ((double) state.iterations() * 2 * rows,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_RoutedRow)->Arg (1)->Arg (4)->Arg (32);

// One pass of the delayed-message queue that finds 300 messages due and sends them.
static void BM_SchedulerPassWith300Messages (benchmark::State& state)
{
    EngineRig rig;
    const auto m = juce::MidiMessage::controllerEvent (1, 7, 64);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 300; ++i)
            rig.processor.sendToPort (m, i % 32);
        rig.clock.advance (1);
        state.ResumeTiming();

        rig.scheduler.runDue();

        state.PauseTiming();
        rig.outputs.take();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_SchedulerPassWith300Messages);

// Lateness of due messages on the real clock over 10 s: an input thread keeps queuing
// messages with delays of 1..50 ms, the scheduler thread sends them. Beside them, 1000
// messages are queued at the start with delays of 10, 20 … 10000 ms: the last should
// arrive 10 s later, with no drift however many wake-ups came between.
static void BM_RealTimeLateness (benchmark::State& state)
{
    for (auto _ : state)
    {
        SteadyEngineClock clock;
        TickScheduler scheduler (clock, true);
        DelayedMessageQueue timer (scheduler);
        QueueOwner owner, chainOwner;
        std::mutex lock;
        std::vector<double> lateness;
        lateness.reserve (200000);
        std::atomic<int> chainSteps { 0 };
        juce::WaitableEvent chainStep;

        // The argument carries the tick the message is due on.
        timer.addUser (owner, [&] (juce::MidiMessage&, int dueTick) {
            const std::lock_guard<std::mutex> guard (lock);
            lateness.push_back (clock.nowMs() - (double) dueTick);
        });
        timer.addUser (chainOwner, [&] (juce::MidiMessage&, int) {
            ++chainSteps;
            chainStep.signal();
        });

        std::atomic<bool> running { true };
        std::thread input ([&] {
            juce::Random random (7);
            while (running.load())
            {
                const auto delay = 1 + random.nextInt (50);
                timer.addMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), (int) (clock.nowTick() + delay), delay, owner);
                std::this_thread::sleep_for (std::chrono::microseconds (700));
            }
        });

        const auto chainStart = clock.nowMs();
        for (int i = 1; i <= 1000; ++i)
            timer.addMessage (juce::MidiMessage::controllerEvent (1, 1, 1), 0, 10 * i, chainOwner);
        while (chainSteps.load() < 1000)
            chainStep.wait (2000);
        const auto chainMs = clock.nowMs() - chainStart;
        const auto heldWakeLatency = scheduler.isHoldingWakeLatency();

        running = false;
        input.join();
        timer.removeUser (owner);
        timer.removeUser (chainOwner);

        const std::lock_guard<std::mutex> guard (lock);
        state.counters["messages"] = (double) lateness.size();
        state.counters["late_p50_ms"] = percentile (lateness, 0.5);
        state.counters["late_p99_ms"] = percentile (lateness, 0.99);
        state.counters["late_max_ms"] = percentile (lateness, 1.0);
        state.counters["chain_10s_wall_ms"] = chainMs;
        state.counters["chain_steps"] = chainSteps.load();
        state.counters["scheduler_wakeups"] = (double) scheduler.getWakeCount();
        state.counters["wake_latency_request_held"] = heldWakeLatency ? 1.0 : 0.0;
    }
}
BENCHMARK (BM_RealTimeLateness)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// CPU of a whole idle engine (mono mode) on the real clock over 30 s, in percent of one core.
static void BM_IdleEngineCpu (benchmark::State& state)
{
    for (auto _ : state)
    {
        LiveEngineRig engine;
        engine.matrix.setNumActiveVoices ((int) state.range (0));

        const auto wakeupsBefore = engine.scheduler.getWakeCount();
        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = engine.clock.nowMs();
        std::this_thread::sleep_for (std::chrono::seconds (30));
        const auto cpu = processCpuSeconds() - cpuBefore;
        const auto wall = (engine.clock.nowMs() - wallBefore) / 1000.0;

        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["scheduler_wakeups"] = (double) (engine.scheduler.getWakeCount() - wakeupsBefore);
    }
}
BENCHMARK (BM_IdleEngineCpu)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
