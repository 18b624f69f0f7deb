// End-to-end latency of a note through the program, in JACK frames: written into
// "Partivox Loopback" by one client, routed by the engine (mono, one row, humanizer 0)
// and read from "Partivox Port 01" by another. Measured next to a client that passes
// MIDI straight through, on the same private server and in the same run.

#include "ports/JackTestClient.h"
#include "ports/JackTestServer.h"

#include "engine/MidiProcessor.h"
#include "ports/JackMidiInputBackend.h"
#include "ports/JackPortKit.h"
#include "ports/MidiPorts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

using partivox::test::JackTestClient;
using partivox::test::JackTestServer;

namespace
{
constexpr int period = 64;
constexpr int sampleRate = 48000;

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return -1.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::min ((double) values.size() - 1.0, std::ceil (p * (double) values.size()) - 1.0);
    return values[index];
}

/** Sends a note-on on one sender output and waits for it on one receiver input; the frames
    between the cycle it left in and the frame it arrived at, or a negative value when it
    did not arrive. The note-off follows; whatever else arrives (earlier note-offs) is
    ignored. */
double measureOnce (JackTestClient& sender, int output, JackTestClient& receiver, int input, juce::uint8 note)
{
    receiver.takeReceived (input);
    const std::vector<juce::uint8> noteOn { 0x90, note, 100 };
    if (! sender.send (output, noteOn))
        return -1.0;

    std::optional<juce::uint32> sentAt, arrivedAt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (250);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (const auto& e : receiver.waitForReceived (input, 1, 5))
            if (e.bytes == noteOn && ! arrivedAt.has_value())
                arrivedAt = e.frame;
        // Read after the arrivals: the sender logs a note before anyone can receive it.
        for (const auto& e : sender.takeSent())
            if (e.bytes == noteOn)
                sentAt = e.frame;

        if (sentAt.has_value() && arrivedAt.has_value())
        {
            sender.send (output, { 0x80, note, 0 });
            return (double) (juce::int32) (*arrivedAt - *sentAt);
        }
    }
    sender.send (output, { 0x80, note, 0 });
    return -1.0;
}
} // namespace

static void BM_LoopbackToPortLatency (benchmark::State& state)
{
    // The engine's device poll is a framework timer, which needs the message manager.
    juce::MessageManager::getInstance();

    JackTestServer server;
    const auto problem = server.start (period, sampleRate, false);
    if (problem.isNotEmpty())
    {
        state.SkipWithError (problem.toRawUTF8());
        return;
    }

    auto kit = JackPortKit::open ("Partivox");
    if (kit == nullptr)
    {
        state.SkipWithError ("cannot join the private JACK server");
        return;
    }

    SettingsModel settings;
    MatrixModel matrix;
    SwitchesModel switches;
    HeldNotes keyboard;
    InputDeviceListModel inputs;
    JackMidiInputBackend backend (kit.get());
    SteadyEngineClock clock;
    TickScheduler scheduler (clock, true);
    DelayedMessageQueue timer (scheduler);
    std::cout.setstate (std::ios::failbit); // the ports' release notes would garble the table
    auto ports = std::make_unique<MidiPorts> (*kit);
    auto processor = std::make_unique<MidiProcessor> (MidiProcessor::Context { settings, matrix, switches, keyboard, inputs, backend, *ports, timer });
    ports->setLoopbackTarget ([&] { return processor->isLoopbackEnabled(); },
                              [&] (const juce::MidiMessage& m) { processor->processIncomingMidiMessage (m); });
    matrix.setCell (0, 0, true, false); // mono: voice 0 on row 0, port 1
    settings.set (SettingsModel::Value::waitTime, SettingsModel::rangeOf (SettingsModel::Value::waitTime).minimum);
    settings.setLoopbackOn (true);

    JackTestClient pass ("pvpass");
    pass.addInput ("in");
    pass.addOutput ("out");
    pass.setPassThrough (0, 0);

    JackTestClient sender ("pvsender");
    const auto toPass = sender.addOutput ("to pass");
    const auto toLoopback = sender.addOutput ("to loopback");

    JackTestClient receiver ("pvreceiver");
    const auto fromPass = receiver.addInput ("from pass");
    const auto fromPort = receiver.addInput ("from port 01");

    const bool wired = pass.activate() && sender.activate() && receiver.activate()
                    && sender.connect (sender.fullName ("to pass"), pass.fullName ("in"))
                    && pass.connect (pass.fullName ("out"), receiver.fullName ("from pass"))
                    && sender.connect (sender.fullName ("to loopback"), "Partivox:Partivox Loopback")
                    && receiver.connect ("Partivox:Partivox Port 01", receiver.fullName ("from port 01"))
                    && pass.waitUntilConnected() && sender.waitUntilConnected() && receiver.waitUntilConnected();
    if (! wired)
    {
        state.SkipWithError ("cannot wire the test clients");
        return;
    }

    const auto notes = (int) state.range (0);
    std::vector<double> passLatency, programLatency;
    int passMissed = 0, programMissed = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < notes; ++i)
        {
            // Alternating, so that both paths meet the same conditions.
            const auto note = (juce::uint8) (36 + i % 48);
            const auto a = measureOnce (sender, toPass, receiver, fromPass, note);
            const auto b = measureOnce (sender, toLoopback, receiver, fromPort, note);

            if (a >= 0)
                passLatency.push_back (a);
            else
                ++passMissed;

            if (b >= 0)
            {
                programLatency.push_back (b);
            }
            else
            {
                // A note lost on the way (JACK drops a late client's events) would leave the
                // mono follower holding it, and every later note would wait behind it.
                ++programMissed;
                processor->recomputeMode();
            }
        }
    }

    state.counters["period_frames"] = period;
    state.counters["passthrough_p50_frames"] = percentile (passLatency, 0.50);
    state.counters["passthrough_p99_frames"] = percentile (passLatency, 0.99);
    state.counters["partivox_p50_frames"] = percentile (programLatency, 0.50);
    state.counters["partivox_p99_frames"] = percentile (programLatency, 0.99);
    state.counters["partivox_max_frames"] = programLatency.empty() ? -1.0 : *std::max_element (programLatency.begin(), programLatency.end());
    // The goal: at most one period above the pass-through, p99 included.
    state.counters["p99_excess_periods"] = (percentile (programLatency, 0.99) - percentile (passLatency, 0.99)) / period;
    // How often the program took more than one period longer than the pass-through's median.
    const auto slow = std::count_if (programLatency.begin(), programLatency.end(),
                                     [&] (double f) { return f > percentile (passLatency, 0.50) + period; });
    state.counters["partivox_over_goal_pct"] = programLatency.empty() ? -1.0 : 100.0 * (double) slow / (double) programLatency.size();
    state.counters["passthrough_missed"] = passMissed;
    state.counters["partivox_missed"] = programMissed;

    ports->setLoopbackTarget ({}, {});
    processor.reset();
    ports.reset();
    std::cout.clear();
}

BENCHMARK (BM_LoopbackToPortLatency)->Arg (1000)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
