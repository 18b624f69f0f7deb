// Timing at the output ports, read by a client of the same private server at each event's
// frame: how long a note takes from "Partivox Loopback" to "Partivox Port 01" (next to a
// client that passes MIDI straight through, in the same run), how evenly a Repeater's
// notes leave, how exactly the humanizer's controller stagger arrives, and whether events
// written at different frames of one cycle keep their spacing. Each runs at 64, 128 and
// 1024 frames per period (48 kHz).
//
// The server runs with real-time priority where the machine allows it (as JACK is run for
// music; "realtime" says whether it did): without it, the dummy driver of a loaded machine
// runs late and skips cycles, and JACK's own mapping between its clock and its frames
// goes astray. Times are the moments of the events' frames as JACK maps them in their
// cycles, which stay right across skipped cycles (xruns) where frame counts do not; frame
// counts are given where they say more. A measurement during which the server reported a
// late cycle is "disturbed": the figures are given for all and for the undisturbed ones.

#include "ports/JackTestClient.h"
#include "ports/JackTestServer.h"

#include "engine/MidiProcessor.h"
#include "matrix/PluginInstaller.h"
#include "ports/JackMidiInputBackend.h"
#include "ports/JackPortKit.h"
#include "ports/MidiPorts.h"

#include "BenchStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

using partivox::test::JackTestClient;
using partivox::test::JackTestServer;

namespace
{
constexpr int sampleRate = 48000;
constexpr double framesPerMs = sampleRate / 1000.0;

double minOf (const std::vector<double>& v)
{
    return v.empty() ? -1.0 : *std::min_element (v.begin(), v.end());
}
double maxOf (const std::vector<double>& v)
{
    return v.empty() ? -1.0 : *std::max_element (v.begin(), v.end());
}

bool isNoteOn (const JackTestClient::Event& e)
{
    return e.bytes.size() == 3 && (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0;
}

/** The engine as the program assembles it (ports, loopback, the queue on a real scheduler
    thread, the processor, plugin output to the row's port) on a private JACK server, with
    a sender client that writes into the loopback and into a pass-through client, and a
    receiver client that listens to Port 01 and to the pass-through. (Sender and receiver
    are two clients: one client on both ends would close a loop in JACK's graph, which
    costs a period on each path.) Mono, voice 0 on row 0, port 1, humanizer off. */
class ProgramOnJack
{
public:
    static constexpr int toPass = 0, toLoopback = 1;
    static constexpr int fromPass = 0, fromPort01 = 1;

    ~ProgramOnJack()
    {
        if (processor != nullptr)
        {
            for (int r = 0; r < MatrixModel::numRows; ++r)
                for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
                    matrix.getPluginSlot (r, s).set (nullptr);
            matrix.onPluginOutput = nullptr;
            ports->setLoopbackTarget ({}, {});
        }
        sender.reset();
        receiver.reset();
        pass.reset();
        processor.reset();
        ports.reset(); // its release notes are not part of the table
        std::cout.clear();
        backend.reset();
        kit.reset();
    }

    /** Empty on success, otherwise what went wrong. Message thread. */
    juce::String start (int periodFrames)
    {
        period = periodFrames;
        realtime = server.start (period, sampleRate, false, true).isEmpty();
        if (! realtime)
            if (const auto problem = server.start (period, sampleRate, false); problem.isNotEmpty())
                return problem;

        kit = JackPortKit::open ("Partivox");
        if (kit == nullptr)
            return "cannot join the private JACK server";
        backend = std::make_unique<JackMidiInputBackend> (kit.get());
        std::cout.setstate (std::ios::failbit);
        ports = std::make_unique<MidiPorts> (*kit);
        processor = std::make_unique<MidiProcessor> (
            MidiProcessor::Context { settings, matrix, switches, keyboard, inputs, *backend, *ports, timer });
        ports->setLoopbackTarget ([this] { return processor->isLoopbackEnabled(); },
                                  [this] (const juce::MidiMessage& m) { processor->processIncomingMidiMessage (m); });
        matrix.onPluginOutput = [this] (juce::MidiMessage& m, int row) { processor->sendRowOutput (m, row); };
        matrix.setCell (0, 0, true, false);
        settings.set (SettingsModel::Value::waitTime, SettingsModel::rangeOf (SettingsModel::Value::waitTime).minimum);
        settings.setLoopbackOn (true);

        pass = std::make_unique<JackTestClient> ("pvpass");
        pass->addInput ("in");
        pass->addOutput ("out");
        pass->setPassThrough (0, 0);

        sender = std::make_unique<JackTestClient> ("pvsender");
        sender->addOutput ("to pass");
        sender->addOutput ("to loopback");
        receiver = std::make_unique<JackTestClient> ("pvreceiver");
        receiver->addInput ("from pass");
        receiver->addInput ("from port 01");

        const bool wired = pass->activate() && sender->activate() && receiver->activate()
                           && sender->connect (sender->fullName ("to pass"), pass->fullName ("in"))
                           && pass->connect (pass->fullName ("out"), receiver->fullName ("from pass"))
                           && sender->connect (sender->fullName ("to loopback"), "Partivox:Partivox Loopback")
                           && receiver->connect ("Partivox:Partivox Port 01", receiver->fullName ("from port 01"))
                           && pass->waitUntilConnected() && sender->waitUntilConnected() && receiver->waitUntilConnected();
        return wired ? juce::String() : juce::String ("cannot wire the test clients");
    }

    /** Collects what Port 01 delivers for a while. */
    std::vector<JackTestClient::Event> listen (int ms)
    {
        std::vector<JackTestClient::Event> events;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
        while (std::chrono::steady_clock::now() < end)
        {
            auto fresh = receiver->waitForReceived (fromPort01, 1u << 20, 5);
            events.insert (events.end(), fresh.begin(), fresh.end());
        }
        return events;
    }

    double framesToMs (double frames) const { return frames / framesPerMs; }

    /** Cycles the server ran late in, as the receiver was told. */
    int xruns() const { return receiver->getNumXruns(); }

    JackTestServer server;
    int period = 0;
    bool realtime = false;
    std::unique_ptr<JackPortKit> kit;
    SettingsModel settings;
    MatrixModel matrix;
    SwitchesModel switches;
    HeldNotes keyboard;
    InputDeviceListModel inputs;
    std::unique_ptr<JackMidiInputBackend> backend;
    SteadyEngineClock clock;
    TickScheduler scheduler { clock, true };
    DelayedMessageQueue timer { scheduler };
    std::unique_ptr<MidiPorts> ports;
    std::unique_ptr<MidiProcessor> processor;
    std::unique_ptr<JackTestClient> pass, sender, receiver;
};

/** One note's way: the frames from the frame it left at to the frame it arrived at, and
    the milliseconds between their moments beyond the period of the cycle it arrived in;
    disturbed when the server reported a late cycle meanwhile. */
struct Latency
{
    double frames, overPeriodMs;
    bool disturbed;
};

/** Sends a note-on on one sender output and waits for it on one receiver input; nothing
    when it did not arrive. The note-off follows; whatever else arrives (earlier note-offs)
    is ignored. */
std::optional<Latency> measureOnce (JackTestClient& sender, int output, JackTestClient& receiver, int input, juce::uint8 note)
{
    receiver.takeReceived (input);
    const std::vector<juce::uint8> noteOn { 0x90, note, 100 };
    if (! sender.send (output, noteOn))
        return std::nullopt;

    std::optional<JackTestClient::Event> sentAt, arrivedAt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (const auto& e : receiver.waitForReceived (input, 1, 1))
            if (e.bytes == noteOn && ! arrivedAt.has_value())
                arrivedAt = e;
        // Read after the arrivals: the sender logs a note before anyone can receive it.
        for (const auto& e : sender.takeSent())
            if (e.bytes == noteOn)
                sentAt = e;

        if (sentAt.has_value() && arrivedAt.has_value())
        {
            sender.send (output, { 0x80, note, 0 });
            const auto frames = (double) (juce::int32) (arrivedAt->frame - sentAt->frame);
            const auto beyond = (double) (arrivedAt->usecs - sentAt->usecs - arrivedAt->cycleUsecs) / 1000.0;
            return Latency { frames, beyond, receiver.hadXrunBetween (sentAt->usecs, arrivedAt->usecs, arrivedAt->cycleUsecs) };
        }
    }
    sender.send (output, { 0x80, note, 0 });
    return std::nullopt;
}

/** Milliseconds between the moments of two events' frames. */
double msBetween (const JackTestClient::Event& earlier, const JackTestClient::Event& later)
{
    return (double) (later.usecs - earlier.usecs) / 1000.0;
}

bool startOrSkip (ProgramOnJack& program, benchmark::State& state)
{
    // The engine's device poll is a framework timer, which needs the message manager.
    juce::MessageManager::getInstance();
    const auto problem = program.start ((int) state.range (0));
    state.counters["realtime"] = program.realtime ? 1.0 : 0.0;
    if (problem.isEmpty())
        return true;
    state.SkipWithError (problem.toRawUTF8());
    return false;
}
} // namespace

// Latency of an undelayed note from the loopback to Port 01, next to the pass-through.
// A note leaves on the queue's next tick; the goal is at most one period plus that tick,
// with a spread (max - min) of at most 1.2 ms.
static void BM_LoopbackToPortLatency (benchmark::State& state)
{
    ProgramOnJack program;
    if (! startOrSkip (program, state))
        return;

    const auto notes = (int) state.range (1);
    std::vector<double> passLatency, programLatency, programBeyond, undisturbedBeyond;
    int passMissed = 0, programMissed = 0;
    const auto xrunsBefore = program.xruns();

    for (auto _ : state)
    {
        for (int i = 0; i < notes; ++i)
        {
            // Alternating, so that both paths meet the same conditions.
            const auto note = (juce::uint8) (36 + i % 48);
            const auto a = measureOnce (*program.sender, ProgramOnJack::toPass, *program.receiver, ProgramOnJack::fromPass, note);
            const auto b =
                measureOnce (*program.sender, ProgramOnJack::toLoopback, *program.receiver, ProgramOnJack::fromPort01, note);

            if (a.has_value())
                passLatency.push_back (a->frames);
            else
                ++passMissed;

            if (b.has_value())
            {
                programLatency.push_back (b->frames);
                programBeyond.push_back (b->overPeriodMs);
                if (! b->disturbed)
                    undisturbedBeyond.push_back (b->overPeriodMs);
            }
            else
            {
                // A note lost on the way (JACK drops a late client's events) would leave the
                // mono follower holding it, and every later note would wait behind it.
                ++programMissed;
                program.processor->recomputeMode();
            }
        }
    }

    const auto period = (double) program.period;
    state.counters["period_frames"] = period;
    state.counters["pass_p50_frames"] = percentile (passLatency, 0.50);
    state.counters["pass_max_frames"] = maxOf (passLatency);
    state.counters["prog_min_frames"] = minOf (programLatency);
    state.counters["prog_p50_frames"] = percentile (programLatency, 0.50);
    state.counters["prog_max_frames"] = maxOf (programLatency);
    // Beyond the period, in milliseconds of the moments: the goal is at most one tick (1 ms),
    // with a spread of at most 1.2 ms.
    state.counters["prog_beyond_period_min_ms"] = minOf (programBeyond);
    state.counters["prog_beyond_period_max_ms"] = maxOf (programBeyond);
    state.counters["prog_spread_ms"] = maxOf (programBeyond) - minOf (programBeyond);
    const auto overGoal = std::count_if (programBeyond.begin(), programBeyond.end(), [] (double ms) { return ms > 1.0 + 0.02; });
    state.counters["prog_over_period_plus_tick"] = (double) overGoal;
    state.counters["xruns"] = program.xruns() - xrunsBefore;
    state.counters["prog_disturbed"] = (double) (programBeyond.size() - undisturbedBeyond.size());
    state.counters["undisturbed_beyond_period_min_ms"] = minOf (undisturbedBeyond);
    state.counters["undisturbed_beyond_period_max_ms"] = maxOf (undisturbedBeyond);
    state.counters["undisturbed_spread_ms"] = maxOf (undisturbedBeyond) - minOf (undisturbedBeyond);
    state.counters["pass_missed"] = passMissed;
    state.counters["prog_missed"] = programMissed;
    state.counters["late_at_port"] = (double) program.kit->getNumLateSends();
}

// A Repeater at 120 bpm on row 0 while a key is held for 20 s: the intervals between its
// notes at the port. The goal is 500 ms +- 0.2 ms for every one.
static void BM_RepeaterIntervalsAtPort (benchmark::State& state)
{
    ProgramOnJack program;
    if (! startOrSkip (program, state))
        return;

    PluginInstaller::load (program.matrix, 0, 0,
                           PluginInstaller::create (PluginInstaller::Kind::repeater, 0, 120, PluginContext { program.timer }));

    std::vector<double> intervals, frameIntervals, undisturbed;
    const auto xrunsBefore = program.xruns();
    for (auto _ : state)
    {
        program.sender->send (ProgramOnJack::toLoopback, { 0x90, 60, 100 });
        const auto events = program.listen ((int) state.range (1) * 1000 + 250);
        program.sender->send (ProgramOnJack::toLoopback, { 0x80, 60, 0 });

        std::optional<JackTestClient::Event> previous;
        for (const auto& e : events)
        {
            if (! isNoteOn (e))
                continue;
            if (previous.has_value())
            {
                intervals.push_back (msBetween (*previous, e));
                frameIntervals.push_back (program.framesToMs ((double) (juce::int32) (e.frame - previous->frame)));
                if (! program.receiver->hadXrunBetween (previous->usecs, e.usecs, e.cycleUsecs))
                    undisturbed.push_back (intervals.back());
            }
            previous = e;
        }
    }

    auto worstOf = [] (const std::vector<double>& v) {
        double worst = 0.0;
        for (auto i : v)
            worst = std::max (worst, std::abs (i - 500.0));
        return worst;
    };
    state.counters["period_frames"] = program.period;
    state.counters["intervals"] = (double) intervals.size();
    state.counters["min_ms"] = minOf (intervals);
    state.counters["max_ms"] = maxOf (intervals);
    state.counters["max_dev_ms"] = worstOf (intervals);
    state.counters["max_dev_in_frames_ms"] = worstOf (frameIntervals);
    state.counters["xruns"] = program.xruns() - xrunsBefore;
    state.counters["disturbed"] = (double) (intervals.size() - undisturbed.size());
    state.counters["undisturbed_max_dev_ms"] = worstOf (undisturbed);
    state.counters["late_at_port"] = (double) program.kit->getNumLateSends();
}

// The humanizer's controller stagger at full setting: controller 7 sent to rows 0..3 (all
// on Port 01, told apart by their values 100, 103, 95, 108) leaves the humanizer for rows
// 1..3 on its 139th, 28th and 167th tick, the first row's copy on the queue's next tick.
// Reported: each later row's distance from the first row at the port, over the trials.
static void BM_HumanizerStaggerAtPort (benchmark::State& state)
{
    ProgramOnJack program;
    if (! startOrSkip (program, state))
        return;

    for (int row = 1; row < 4; ++row)
    {
        program.matrix.setCell (row, 0, true, false);
        program.matrix.setPort (row, 1);
    }
    program.settings.set (SettingsModel::Value::ccTiming, 1.0);
    program.settings.set (SettingsModel::Value::ccValue, 1.0);

    const int values[] = { 100, 103, 95, 108 };
    std::array<std::vector<double>, 4> stagger;
    int incomplete = 0, disturbed = 0;
    double undisturbedWorst = 0.0;
    // The humanizer's delays less the first row's tick: what the queue's tick rules give.
    const double expected[] = { 0.0, 138.0, 27.0, 166.0 };
    const auto xrunsBefore = program.xruns();

    for (auto _ : state)
    {
        for (int trial = 0; trial < (int) state.range (1); ++trial)
        {
            program.sender->send (ProgramOnJack::toLoopback, { 0xb0, 7, 100 });
            std::array<std::optional<JackTestClient::Event>, 4> rows;
            for (const auto& e : program.listen (220))
                for (size_t r = 0; r < 4; ++r)
                    if (e.bytes == std::vector<juce::uint8> { 0xb0, 7, (juce::uint8) values[r] } && ! rows[r].has_value())
                        rows[r] = e;

            if (! std::all_of (rows.begin(), rows.end(), [] (auto& f) { return f.has_value(); }))
            {
                ++incomplete;
                continue;
            }
            const auto xrun = program.receiver->hadXrunBetween (rows[0]->usecs, rows[3]->usecs, rows[3]->cycleUsecs);
            disturbed += xrun ? 1 : 0;
            for (size_t r = 1; r < 4; ++r)
            {
                stagger[r].push_back (msBetween (*rows[0], *rows[r]));
                if (! xrun)
                    undisturbedWorst = std::max (undisturbedWorst, std::abs (stagger[r].back() - expected[r]));
            }
        }
    }

    double worst = 0.0;
    state.counters["period_frames"] = program.period;
    for (size_t r = 1; r < 4; ++r)
    {
        const auto name = "row" + std::to_string (r);
        state.counters[name + "_min_ms"] = minOf (stagger[r]);
        state.counters[name + "_max_ms"] = maxOf (stagger[r]);
        for (auto s : stagger[r])
            worst = std::max (worst, std::abs (s - expected[r]));
    }
    state.counters["max_dev_ms"] = worst;
    state.counters["incomplete"] = incomplete;
    state.counters["late_at_port"] = (double) program.kit->getNumLateSends();
    state.counters["xruns"] = program.xruns() - xrunsBefore;
    state.counters["disturbed"] = disturbed;
    state.counters["undisturbed_max_dev_ms"] = undisturbedWorst;
}

// Four controllers written into the loopback at frames 0, 1/4, 1/2 and 3/4 of one cycle,
// humanizer off: how far apart they leave Port 01, against the quarter period they had.
// The engine gets a cycle's events together, at the start of the next cycle; this shows
// what that costs in spacing.
static void BM_LoopbackBurstSpacingAtPort (benchmark::State& state)
{
    ProgramOnJack program;
    if (! startOrSkip (program, state))
        return;

    const auto quarter = (juce::uint32) program.period / 4;
    std::vector<double> spacingError, undisturbed;
    int incomplete = 0;
    const auto xrunsBefore = program.xruns();

    for (auto _ : state)
    {
        for (int trial = 0; trial < (int) state.range (1); ++trial)
        {
            program.sender->takeSent();
            for (juce::uint32 i = 0; i < 4; ++i)
                program.sender->sendAt (ProgramOnJack::toLoopback, { 0xb0, (juce::uint8) (20 + i), (juce::uint8) trial },
                                        i * quarter);

            auto indexOf = [trial] (const JackTestClient::Event& e)
            {
                const bool ours =
                    e.bytes.size() == 3 && e.bytes[0] == 0xb0 && e.bytes[1] >= 20 && e.bytes[1] < 24 && e.bytes[2] == trial;
                return ours ? (int) e.bytes[1] - 20 : -1;
            };
            std::array<std::optional<JackTestClient::Event>, 4> written, arrived;
            for (const auto& e : program.listen (30 + 3 * program.period / 48))
                if (const auto i = indexOf (e); i >= 0)
                    arrived[(size_t) i] = e;
            // The frames they really left the sender at (a cycle may have begun between two).
            for (const auto& e : program.sender->takeSent())
                if (const auto i = indexOf (e); i >= 0)
                    written[(size_t) i] = e;

            auto complete = [] (const auto& frames)
            { return std::all_of (frames.begin(), frames.end(), [] (auto& f) { return f.has_value(); }); };
            if (! complete (arrived) || ! complete (written))
            {
                ++incomplete;
                continue;
            }
            const auto xrun = program.receiver->hadXrunBetween (written[0]->usecs, arrived[3]->usecs, arrived[3]->cycleUsecs);
            for (size_t i = 1; i < 4; ++i)
            {
                spacingError.push_back (msBetween (*arrived[i - 1], *arrived[i]) - msBetween (*written[i - 1], *written[i]));
                if (! xrun)
                    undisturbed.push_back (spacingError.back());
            }
        }
    }

    double worst = 0.0;
    for (auto s : spacingError)
        worst = std::max (worst, std::abs (s));
    state.counters["period_frames"] = program.period;
    state.counters["written_spacing_ms"] = program.framesToMs (quarter);
    state.counters["spacing_error_min_ms"] = minOf (spacingError);
    state.counters["spacing_error_max_ms"] = maxOf (spacingError);
    state.counters["max_spacing_error_ms"] = worst;
    state.counters["incomplete"] = incomplete;
    state.counters["late_at_port"] = (double) program.kit->getNumLateSends();
    state.counters["xruns"] = program.xruns() - xrunsBefore;
    state.counters["disturbed"] = (double) (spacingError.size() - undisturbed.size()) / 3.0;
    double undisturbedWorst = 0.0;
    for (auto s : undisturbed)
        undisturbedWorst = std::max (undisturbedWorst, std::abs (s));
    state.counters["undisturbed_max_spacing_error_ms"] = undisturbedWorst;
}

/** At 64, 128 and 1024 frames a period, once each, in seconds of real time; the second
    argument is how much is measured at each. */
static void atThreePeriods (benchmark::internal::Benchmark* b, const char* amountName, int amount)
{
    b->ArgNames ({ "period", amountName });
    for (int period : { 64, 128, 1024 })
        b->Args ({ period, amount });
    b->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
}

BENCHMARK (BM_LoopbackToPortLatency)->Apply ([] (benchmark::internal::Benchmark* b) { atThreePeriods (b, "notes", 1000); });
BENCHMARK (BM_RepeaterIntervalsAtPort)->Apply ([] (benchmark::internal::Benchmark* b) { atThreePeriods (b, "seconds", 20); });
BENCHMARK (BM_HumanizerStaggerAtPort)->Apply ([] (benchmark::internal::Benchmark* b) { atThreePeriods (b, "trials", 20); });
BENCHMARK (BM_LoopbackBurstSpacingAtPort)->Apply ([] (benchmark::internal::Benchmark* b) { atThreePeriods (b, "trials", 20); });
