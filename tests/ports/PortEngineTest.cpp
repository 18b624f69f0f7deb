#include "JackTestClient.h"
#include "JackTestServer.h"

#include "engine/MidiProcessor.h"
#include "ports/JackMidiInputBackend.h"
#include "ports/JackPortKit.h"
#include "ports/MidiPorts.h"
#include "ports/SystemPortKit.h"
#include "ports/VirtualPortKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

using partivox::test::JackServerFixture;
using partivox::test::JackTestClient;
using Bytes = std::vector<juce::uint8>;

namespace
{
/** The engine as the program assembles it, on a JACK kit: ports, input devices, the
    delayed-message queue on a real scheduler thread, and the processor. */
struct EngineOnJack
{
    std::unique_ptr<JackPortKit> kit = JackPortKit::open ("Partivox");
    SettingsModel settings;
    MatrixModel matrix;
    SwitchesModel switches;
    HeldNotes keyboard;
    InputDeviceListModel inputs;
    JackMidiInputBackend backend { kit.get() };
    std::unique_ptr<MidiPorts> ports = kit != nullptr ? std::make_unique<MidiPorts> (*kit) : nullptr;
    SteadyEngineClock clock;
    TickScheduler scheduler { clock, true };
    DelayedMessageQueue timer { scheduler };
    std::unique_ptr<MidiProcessor> processor;
    std::atomic<int> loopbackEvents { 0 }, engineEvents { 0 };
    std::mutex handledLock;
    std::vector<SteadyTime> handledAt; // when the engine got each loopback message

    EngineOnJack()
    {
        if (ports == nullptr)
            return;
        processor = std::make_unique<MidiProcessor> (
            MidiProcessor::Context { settings, matrix, switches, keyboard, inputs, backend, *ports, timer });
        ports->setLoopbackTarget (
            [this] {
                ++loopbackEvents;
                return processor->isLoopbackEnabled();
            },
            [this] (const juce::MidiMessage& m) {
                ++engineEvents;
                {
                    const std::lock_guard<std::mutex> guard (handledLock);
                    handledAt.push_back (std::chrono::steady_clock::now());
                }
                processor->processIncomingMidiMessage (m);
            });
        // Voice 0 sounds on row 0, whose port is 1 unless a case changes it.
        matrix.setCell (0, 0, true, false);
    }

    ~EngineOnJack()
    {
        if (ports != nullptr)
            ports->setLoopbackTarget ({}, {});
        processor.reset();
    }
};

/** A player that sends into the loopback and listens to ports 01 and 05. */
struct Player
{
    JackTestClient client { "pvplayer" };
    static constexpr int port01 = 0, port05 = 1;

    bool start()
    {
        return client.addOutput ("keys") == 0 && client.addInput ("port01") == port01 && client.addInput ("port05") == port05
            && client.activate() && client.connect (client.fullName ("keys"), "Partivox:Partivox Loopback")
            && client.connect ("Partivox:Partivox Port 01", client.fullName ("port01"))
            && client.connect ("Partivox:Partivox Port 05", client.fullName ("port05")) && client.waitUntilConnected();
    }
};

std::vector<Bytes> bytesOf (const std::vector<JackTestClient::Event>& events)
{
    std::vector<Bytes> result;
    for (const auto& e : events)
        result.push_back (e.bytes);
    return result;
}

class PortEngine : public JackServerFixture
{
};

/** A server whose period is long enough for events of one cycle to lie well apart. */
class PortEngineAt512Frames : public partivox::test::JackServerFixtureAt<512>
{
};
} // namespace

TEST_F (PortEngine, LoopbackNotesPlayThroughTheRowsPortOnlyWhenSwitchedOn)
{
    struct Case
    {
        const char* label;
        bool loopbackOn;
        int rowPort;
        int expectedInput; // -1: nothing arrives anywhere
    };
    const Case cases[] = { { "on, port 1", true, 1, Player::port01 },
                           { "off", false, 1, -1 },
                           { "on, port 5", true, 5, Player::port05 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EngineOnJack engine;
        ASSERT_NE (engine.processor, nullptr);
        engine.matrix.setPort (0, c.rowPort);
        engine.settings.setLoopbackOn (c.loopbackOn);

        Player player;
        ASSERT_TRUE (player.start());

        // A note on channel 4 comes out on channel 1; its note-off after the analysis time.
        ASSERT_TRUE (player.client.send (0, { 0x93, 60, 100 }));
        ASSERT_TRUE (player.client.send (0, { 0x83, 60, 0 }));

        if (c.expectedInput < 0)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (engine.loopbackEvents.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            ASSERT_EQ (engine.loopbackEvents.load(), 2);
            EXPECT_EQ (engine.engineEvents.load(), 0);
            // Longer than a note-off's delay: nothing may leave at all.
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            EXPECT_TRUE (player.client.takeReceived (Player::port01).empty());
            EXPECT_TRUE (player.client.takeReceived (Player::port05).empty());
            continue;
        }

        const auto received = player.client.waitForReceived (c.expectedInput, 2, 5000);
        EXPECT_EQ (bytesOf (received), (std::vector<Bytes> { { 0x90, 60, 100 }, { 0x80, 60, 0 } }));
        EXPECT_EQ (engine.engineEvents.load(), 2);
        const auto otherInput = c.expectedInput == Player::port01 ? Player::port05 : Player::port01;
        EXPECT_TRUE (player.client.takeReceived (otherInput).empty());
    }
}

TEST_F (PortEngineAt512Frames, EventsOfOneCycleKeepTheirSpacingThroughTheEngine)
{
    EngineOnJack engine;
    ASSERT_NE (engine.processor, nullptr);
    engine.settings.setLoopbackOn (true);

    // Two clients: one on both ends would close a loop in JACK's graph, which delays one
    // of the two connections by a cycle.
    JackTestClient keys ("pvkeys"), listener ("pvlistener");
    ASSERT_TRUE (keys.addOutput ("out") == 0 && keys.activate() && keys.connect (keys.fullName ("out"), "Partivox:Partivox Loopback"));
    ASSERT_TRUE (listener.addInput ("in") == 0 && listener.activate()
                 && listener.connect ("Partivox:Partivox Port 01", listener.fullName ("in")));
    ASSERT_TRUE (keys.waitUntilConnected() && listener.waitUntilConnected());

    // The engine gets both at once, early in their cycle; still, each leaves one period and
    // the queue's one tick after the moment of its own frame, so they stay 300 frames apart
    // instead of leaving together. (Should the engine get one only more than a tick after
    // its moment, as a stalled machine may make it, the tick it got it in counts instead.)
    const std::vector<Bytes> written { { 0xb0, 20, 1 }, { 0xb0, 21, 2 } };
    ASSERT_TRUE (keys.sendAt (0, written[0], 200));
    ASSERT_TRUE (keys.sendAt (0, written[1], 500));

    const auto received = listener.waitForReceived (0, 2, 5000);
    ASSERT_EQ (bytesOf (received), written);
    const auto sent = keys.takeSent();
    ASSERT_EQ (bytesOf (sent), written);
    EXPECT_EQ (sent[1].frame - sent[0].frame, 300u);
    const std::lock_guard<std::mutex> guard (engine.handledLock);
    ASSERT_EQ (engine.handledAt.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto tick = std::floor (engine.clock.fromSteadyTime (engine.handledAt[i]));
        const auto tickStart = JackTestClient::jackTimeOf (engine.clock.toSteadyTime (tick));
        const auto meantFor = std::max (sent[i].usecs + 1000, tickStart);
        const auto frameUsecs = (double) received[i].cycleUsecs / 512.0;
        const auto afterThePeriod = (double) (received[i].usecs - received[i].cycleUsecs - meantFor);
        EXPECT_NEAR (afterThePeriod, 0.0, frameUsecs / 2 + 3.0) << "event " << i;
    }
}

TEST_F (PortEngine, ATickedJackSourcePlaysThroughToPort01)
{
    EngineOnJack engine;
    ASSERT_NE (engine.processor, nullptr);

    JackTestClient keyboard ("pvkeyboard");
    ASSERT_EQ (keyboard.addOutput ("out"), 0);
    ASSERT_EQ (keyboard.addInput ("port01"), 0);
    ASSERT_TRUE (keyboard.activate());
    ASSERT_TRUE (keyboard.connect ("Partivox:Partivox Port 01", keyboard.fullName ("port01")));

    engine.processor->pollInputDevices();
    const auto index = engine.inputs.indexOf ("pvkeyboard:out");
    ASSERT_GE (index, 0) << engine.processor->getAvailableInputs().joinIntoString (", ");
    for (int i = 0; i < engine.inputs.getNumItems(); ++i)
        EXPECT_FALSE (engine.inputs.getItem (i).name.contains ("Partivox"));

    engine.inputs.setSelected (index, true, true);
    ASSERT_TRUE (engine.processor->isInputOpen ("pvkeyboard:out"));
    ASSERT_TRUE (keyboard.waitUntilConnected());

    ASSERT_TRUE (keyboard.send (0, { 0x90, 64, 80 }));
    const auto received = keyboard.waitForReceived (0, 1, 5000);
    EXPECT_EQ (bytesOf (received), (std::vector<Bytes> { { 0x90, 64, 80 } }));

    keyboard.close();
    engine.processor->pollInputDevices();
    EXPECT_LT (engine.inputs.indexOf ("pvkeyboard:out"), 0);
}

TEST_F (PortEngine, TheFactoryTakesJackOnlyWhenAServerRuns)
{
    {
        testing::internal::CaptureStdout();
        auto kit = VirtualPortKit::createDefault ("Partivox");
        EXPECT_EQ (kit->getKitName(), "JACK");
        EXPECT_TRUE (kit->isAvailable());
        EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    }

    // Pointed at a server that does not exist: never JACK (and none is started), the
    // system's ports if it has them, otherwise none, which is said once.
    setenv ("JACK_DEFAULT_SERVER", (server.getName() + "-absent").toRawUTF8(), 1);
    const bool systemWorks = SystemPortKit ("Partivox probe").isAvailable();
    testing::internal::CaptureStdout();
    auto kit = VirtualPortKit::createDefault ("Partivox");
    const auto said = testing::internal::GetCapturedStdout();
    EXPECT_EQ (kit->getKitName(), systemWorks ? "System" : "None");
    EXPECT_EQ (kit->isAvailable(), systemWorks);
    EXPECT_EQ (juce::String (said),
               systemWorks ? juce::String() : juce::String ("Partivox: no virtual MIDI ports available (no JACK server, no system MIDI)\n"));
    setenv ("JACK_DEFAULT_SERVER", server.getName().toRawUTF8(), 1);
}
