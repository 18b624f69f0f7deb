// The browser remote's reach: from a tap (the POST of an action) until the change it makes
// has arrived at every one of 8 open pages (their event streams), on loopback. Measured
// next to a bare HTTP round trip to the same server (a small asset on a fresh connection,
// as the POST uses), in the same run.

#include "keyboard/HeldNotes.h"
#include "perform/QuickLoadSlots.h"
#include "settings/SwitchesModel.h"
#include "web/WebRemote.h"
#include "web/WebTestClient.h"

#include "BenchStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace partivox::test;

namespace
{
/** Turns the message loop until `notDone` turns false or the time is up. */
void pumpWhile (const std::function<bool()>& notDone, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (notDone() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

double microsecondsSince (std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double, std::micro> (end - start).count();
}
} // namespace

static void BM_TapToEightPages (benchmark::State& state)
{
    const auto pages = (int) state.range (0);

    // The slots and switches with two presets that load at once, and the remote on
    // 127.0.0.1 at a port the system picks.
    const auto folder = juce::File::createTempFile ("web-bench");
    folder.createDirectory();
    HeldNotes keyboard;
    QuickLoadSlots slots (keyboard);
    SwitchesModel switches;
    slots.services.loadPreset = [] (const juce::File&) { return true; };
    for (int i = 0; i < 2; ++i)
    {
        const auto file = folder.getChildFile ("Preset " + juce::String (i) + ".xml");
        file.replaceWithText ("<SaveTree/>");
        slots.getSlot (i).setPresetFile (file);
    }
    WebRemote::Options options;
    options.server.bindAddress = "127.0.0.1";
    options.portOverride = 0;
    options.keyFile = folder.getChildFile ("WebRemoteKey");
    WebRemote remote (slots, switches, options);
    remote.begin();
    const auto port = remote.getPort();
    const std::map<std::string, std::string> cookie{{"Cookie", "partivox_remote_key=" + remote.getKey().getText()}};
    auto postHeaders = cookie;
    postHeaders["Content-Type"] = "application/json";

    std::vector<std::unique_ptr<EventStream>> streams;
    for (int i = 0; i < pages; ++i)
    {
        streams.push_back (std::make_unique<EventStream> ("127.0.0.1", port, cookie));
        std::optional<EventStream::Event> first;
        pumpWhile ([&] { return !(first = streams.back()->next ("preset", 0)).has_value(); }, 3000);
        if (streams.back()->status() != 200 || !first.has_value())
        {
            state.SkipWithError ("a page did not open");
            folder.deleteRecursively();
            return;
        }
    }

    std::vector<double> tap, roundTrip;
    int missed = 0;
    const int taps = 300;

    for (auto _ : state)
    {
        for (int i = 0; i < taps; ++i)
        {
            // Alternating slots, so that every tap changes the selection.
            const auto slot = i % 2;
            for (auto& s : streams)
                s->take();

            const auto start = std::chrono::steady_clock::now();
            const auto answer = httpRequest ("127.0.0.1", port, "POST", "/action", postHeaders,
                                             "{\"action\":\"load\",\"slot\":" + std::to_string (slot) + "}");
            std::vector<std::chrono::steady_clock::time_point> arrivals;
            pumpWhile (
                [&]
                {
                    for (auto& s : streams)
                        if (auto e = s->next ("selection", 0))
                            if (juce::JSON::parse (juce::String (e->data))["selected"].equals (slot))
                                arrivals.push_back (e->arrived);
                    return arrivals.size() < streams.size();
                },
                2000);
            if (answer.status != 204 || arrivals.size() < streams.size())
            {
                ++missed;
                continue;
            }
            tap.push_back (microsecondsSince (start, *std::max_element (arrivals.begin(), arrivals.end())));

            const auto bareStart = std::chrono::steady_clock::now();
            const auto bare = httpRequest ("127.0.0.1", port, "GET", "/icon.svg", cookie);
            if (bare.status == 200)
                roundTrip.push_back (microsecondsSince (bareStart, std::chrono::steady_clock::now()));
        }
    }

    state.counters["pages"] = pages;
    state.counters["tap_to_all_p50_us"] = percentile (tap, 0.50);
    state.counters["tap_to_all_p99_us"] = percentile (tap, 0.99);
    state.counters["round_trip_p50_us"] = percentile (roundTrip, 0.50);
    state.counters["round_trip_p99_us"] = percentile (roundTrip, 0.99);
    state.counters["p50_ratio"] = percentile (tap, 0.50) / percentile (roundTrip, 0.50);
    state.counters["p99_ratio"] = percentile (tap, 0.99) / percentile (roundTrip, 0.99);
    state.counters["missed"] = missed;

    streams.clear();
    folder.deleteRecursively();
}

BENCHMARK (BM_TapToEightPages)->Arg (8)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
