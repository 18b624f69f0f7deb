#pragma once

#include "RemoteTestSupport.h"
#include "engine/EngineFixture.h"
#include "perform/QuickLoadSlots.h"
#include "remote/RemoteSync.h"

namespace partivox::test
{
/** The host side as the main component wires it: an engine, the slots, the server on
    loopback and the glue between them, with preset files in a temporary folder and a
    preset manager that records what it loads. */
struct RemoteRig
{
    explicit RemoteRig (int stallTimeoutMs = RemoteFrameReader::defaultStallTimeoutMs)
        : server (loopbackServerOptions (stallTimeoutMs)),
          sync (server, slots, engine.switches, engine.matrix)
    {
        folder.createDirectory();
        engine.processor.setQuickLoadTarget (&slots);
        slots.services.loadPreset = [this] (const juce::File& f) {
            loads.add (f.getFileName());
            return true;
        };
        slots.services.readSummary = [] (const juce::File& f) -> std::optional<PresetSummary> {
            return PresetSummary{ f.getFileName().length() % 8, true, false, { "Cello", "Harp" } };
        };
        // The main component's own handlers send these.
        engine.switches.onPower = [this] (bool) { sync.sendPower(); };
        engine.switches.onBypass = [this] (bool) { sync.sendBypass(); };
        engine.matrix.onStateChanged = [this] { sync.sendMatrix(); };
    }

    ~RemoteRig()
    {
        engine.processor.setQuickLoadTarget (nullptr);
        folder.deleteRecursively();
    }

    void place (int slot, const juce::String& name)
    {
        auto f = folder.getChildFile (name + ".xml");
        f.replaceWithText ("<SaveTree/>");
        slots.getSlot (slot).setPresetFile (f);
    }

    bool connect (PumpingClient& client) { return client.connect (server.getPort()); }

    EngineRig engine;
    QuickLoadSlots slots{ engine.keyboard };
    RemoteServer server;
    RemoteSync sync;
    juce::File folder = juce::File::createTempFile ("remote-presets");
    juce::StringArray loads;
};
} // namespace partivox::test
