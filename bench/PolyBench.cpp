#include "timing/DelayedMessageQueue.h"
#include "timing/EngineClock.h"
#include "engine/PolyStage.h"
#include "timing/TickScheduler.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr int numVoices = 8;
constexpr int rowsPerVoice = 4;
constexpr int chordSize = 10;

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** User plus system CPU time of the whole process, in seconds. */
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Eight voices with four rows each, humanized as a player would set it. */
void setUp (MatrixModel& matrix, SettingsModel& settings)
{
    for (int v = 0; v < numVoices; ++v)
        for (int r = 0; r < rowsPerVoice; ++r)
            matrix.setCell (v * rowsPerVoice + r, v, true, false);
    matrix.setNumActiveVoices (numVoices);
    settings.set (SettingsModel::Value::noteTiming, 0.3);
    settings.set (SettingsModel::Value::noteVelo, 0.3);
}
} // namespace

/** From the analysis tick of a 10-note chord to every message for the 8 x 4 rows handed
    over or queued. The same chord sent straight through a humanizer to the same rows is
    timed alongside as the baseline (counter vsFanOut = allocator / baseline). */
static void BM_PolyChordAnalysis (benchmark::State& state)
{
    ManualEngineClock clock;
    TickScheduler scheduler (clock, false);
    DelayedMessageQueue timer (scheduler);
    SettingsModel settings;
    MatrixModel matrix;
    setUp (matrix, settings);

    int handedOver = 0;
    PolyStage poly (matrix, settings, timer);
    poly.output = [&handedOver] (juce::MidiMessage&, int) { ++handedOver; };
    poly.setActive (true);

    Humanizer fanOut (settings, timer);
    fanOut.output = [&handedOver] (juce::MidiMessage&, int) { ++handedOver; };
    std::vector<std::vector<int>> voiceRows ((size_t) numVoices);
    for (int v = 0; v < numVoices; ++v)
    {
        MatrixModel::Targets targets;
        matrix.getTargetsForVoice (v, targets);
        voiceRows[(size_t) v] = targets.rows;
    }

    const auto waitTime = (int) settings.getWaitTime();
    double allocatorSeconds = 0.0, baselineSeconds = 0.0;
    int64_t messages = 0;

    for (auto _ : state)
    {
        poly.reset();
        for (int i = 0; i < chordSize; ++i)
            poly.processNote (juce::MidiMessage::noteOn (1, 48 + 3 * i, (juce::uint8) 100));
        // Everything up to the tick before the analysis, including what the reset queued.
        clock.advance (waitTime - 1);
        scheduler.runDue();

        const auto queuedBefore = timer.getNumQueued();
        handedOver = 0;
        clock.advance (1);
        const auto start = Clock::now();
        poly.getAllocator().runDueTicks (clock.nowTick());
        const auto elapsed = secondsSince (start);
        state.SetIterationTime (elapsed);
        allocatorSeconds += elapsed;
        messages += handedOver + timer.getNumQueued() - queuedBefore;

        // The baseline: the eight placed notes straight to their rows.
        const auto baselineStart = Clock::now();
        for (int v = 0; v < numVoices; ++v)
            fanOut.sendToRows (juce::MidiMessage::noteOn (1, 48 + 3 * v, (juce::uint8) 100), voiceRows[(size_t) v]);
        baselineSeconds += secondsSince (baselineStart);

        // Let the humanized copies (at most 250 ms late) leave before the next round.
        clock.advance (300);
        scheduler.runDue();
    }

    state.counters["messages"] = benchmark::Counter ((double) messages / (double) state.iterations());
    state.counters["vsFanOut"] = allocatorSeconds / baselineSeconds;
    poly.setActive (false);
}
BENCHMARK (BM_PolyChordAnalysis)->UseManualTime()->Unit (benchmark::kMicrosecond);

/** Process CPU of an engine left idle in poly mode on the real-time scheduler, against a
    thread that wakes every millisecond doing nothing (what a plain 1 ms timer costs). */
static void BM_PolyIdleCpu (benchmark::State& state)
{
    constexpr auto period = std::chrono::seconds (3);

    for (auto _ : state)
    {
        double engineCpu = 0.0, engineWall = 0.0;
        uint64_t wakes = 0;
        {
            SteadyEngineClock clock;
            TickScheduler scheduler (clock, true);
            DelayedMessageQueue timer (scheduler);
            SettingsModel settings;
            MatrixModel matrix;
            setUp (matrix, settings);
            PolyStage poly (matrix, settings, timer);
            poly.output = [] (juce::MidiMessage&, int) {};
            poly.reset();
            poly.setActive (true);

            const auto wakesBefore = scheduler.getWakeCount();
            const auto cpuBefore = processCpuSeconds();
            const auto start = Clock::now();
            std::this_thread::sleep_for (period);
            engineWall = secondsSince (start);
            engineCpu = processCpuSeconds() - cpuBefore;
            wakes = scheduler.getWakeCount() - wakesBefore;
            poly.setActive (false);
        }

        std::atomic<bool> stop { false };
        const auto pollCpuBefore = processCpuSeconds();
        const auto pollStart = Clock::now();
        std::thread poller ([&stop] {
            auto next = Clock::now();
            while (! stop.load())
            {
                next += std::chrono::milliseconds (1);
                std::this_thread::sleep_until (next);
            }
        });
        std::this_thread::sleep_for (period);
        stop = true;
        poller.join();
        const auto pollWall = secondsSince (pollStart);
        const auto pollCpu = processCpuSeconds() - pollCpuBefore;

        state.SetIterationTime (engineWall);
        state.counters["engineCpuPercent"] = 100.0 * engineCpu / engineWall;
        state.counters["engineWakesPerSec"] = (double) wakes / engineWall;
        state.counters["perMsThreadCpuPercent"] = 100.0 * pollCpu / pollWall;
        state.counters["vsPerMsThread"] = pollCpu > 0.0 ? (engineCpu / engineWall) / (pollCpu / pollWall) : 0.0;
    }
}
BENCHMARK (BM_PolyIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
