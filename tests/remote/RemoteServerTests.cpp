/*
 * Drives the remote server end to end over loopback. Each test builds a RemoteRig, connects a
 * PumpingClient whose waits keep the message loop turning, and checks the trees the server sends
 * back. Most tests first drain the three-tree greeting, then send one request and call
 * repliesBeforePing. That call sends a ping and returns whatever arrives before the ping's echo,
 * so an empty result shows that the request drew no reply. Other tests cover a second client
 * taking over, a restart after a lost connection, a second server waiting for a taken port, and
 * host-side changes pushed to the client unasked.
 */
#include "RemoteRig.h"
#include "remote/RemoteIds.h"
#include "remote/RemoteTrees.h"

using namespace partivox::test;

namespace
{
// Returns the action property as a string so the tests can compare it with plain text such as
// "SyncPerform".
juce::String actionOf (const juce::ValueTree& t)
{
    return t.getProperty (RemoteIds::actionId).toString();
}
} // namespace

TEST (RemoteServer, AClientIsGreetedWithTheSlotsThenPowerThenBypassAndNothingElse)
{
    RemoteRig rig;
    ASSERT_TRUE (rig.server.isListening());
    rig.place (3, "Warm Pad");
    rig.sync.sendPower(); // no client yet: goes nowhere and is not kept for later

    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    // Collects trees until 500 ms pass with nothing new, so the exact count of three also proves
    // that nothing extra was sent, including the power tree sent before any client existed.
    const auto trees = client.receiveUntilQuiet (500);

    ASSERT_EQ (trees.size(), 3u);
    const auto& slotList = trees[0];
    EXPECT_EQ (slotList.getType(), RemoteIds::performSyncTree);
    EXPECT_EQ (actionOf (slotList), "SyncPerform");
    // One child per slot, named QLP_<index>_Tree in index order, for slots 0 to 99.
    ASSERT_EQ (slotList.getNumChildren(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (slotList.getChild (i).getType().toString(), "QLP_" + juce::String (i) + "_Tree");
    const auto slot3 = slotList.getChild (3);
    EXPECT_EQ (slot3["Name"].toString(), "Warm Pad");
    EXPECT_EQ (slot3["Inst"].toString(), "Cello, Harp");
    EXPECT_EQ (slot3["Desc"].toString(), "L | 4 |");
    // A slot that was never placed still gets its child, only with an empty name.
    EXPECT_EQ (slotList.getChild (4)["Name"].toString(), "");

    EXPECT_EQ (trees[1].getType(), RemoteIds::powerTree);
    EXPECT_EQ (actionOf (trees[1]), "PowerSyncFromHost");
    // The greeting reports the rig's starting switches: power on and bypass off.
    EXPECT_TRUE ((bool) trees[1]["state"]);
    EXPECT_EQ (trees[2].getType(), RemoteIds::bypassTree);
    EXPECT_EQ (actionOf (trees[2]), "BypassSyncFromHost");
    EXPECT_FALSE ((bool) trees[2]["state"]);
}

TEST (RemoteServer, PresetRequestsOutsideTheSlotsChangeNothing)
{
    RemoteRig rig;
    rig.place (0, "First");
    rig.place (99, "Last");
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    // -1 and 100 sit just outside the valid range of 0 to 99.
    for (const int index : { -1, 100 })
    {
        SCOPED_TRACE (index);
        client.send (RemoteTrees::buildPresetRequest (index));
        // An empty result means the server sent nothing for the request before it answered the
        // ping.
        EXPECT_TRUE (client.repliesBeforePing().empty());
    }
    // Neither a load nor a selection happened, so the index stays at -1.
    EXPECT_TRUE (rig.loads.isEmpty());
    EXPECT_EQ (rig.slots.getSelectedIndex(), -1);

    // 99 is the last valid slot, so this request is answered, first with the new selection and
    // then with the matrix tree. The load list shows that the placed name "Last" was loaded as
    // "Last.xml".
    client.send (RemoteTrees::buildPresetRequest (99));
    const auto replies = client.repliesBeforePing();
    ASSERT_EQ (replies.size(), 2u);
    EXPECT_EQ (replies[0].getType(), RemoteIds::performSelectionTreeHost);
    EXPECT_EQ ((int) replies[0]["selectedIndex"], 99);
    EXPECT_EQ (replies[1].getType(), RemoteIds::partiMatrixTree);
    EXPECT_EQ (rig.loads, juce::StringArray ({ "Last.xml" }));
}

TEST (RemoteServer, SwitchRequestsAnswerOnlyWhenTheSwitchChanges)
{
    struct Step
    {
        bool power; // else bypass
        bool state;
        const char* replyType; // nullptr: no reply
    };
    // The table relies on the starting state of power on and bypass off. For example, the first
    // step asks for power on, which is already the case, so nothing comes back. The second step
    // asks for power off, which changes the switch and returns a PowerTree with state false. The
    // third repeats off and again gets nothing.
    const Step steps[] = {
        { true, true, nullptr },       // power is on already
        { true, false, "PowerTree" },  // switched off
        { true, false, nullptr },      //
        { false, false, nullptr },     // bypass is off already
        { false, true, "BypassTree" }, // switched on
        { true, true, "PowerTree" },
    };

    RemoteRig rig;
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.power ? "power " : "bypass ") + (s.state ? "on" : "off"));
        client.send (s.power ? RemoteTrees::buildPowerRequest (s.state) : RemoteTrees::buildBypassRequest (s.state));
        const auto replies = client.repliesBeforePing();

        // This is checked even when no reply is expected, so an unchanged switch must still be in
        // the requested state.
        EXPECT_EQ (s.power ? rig.engine.switches.isPowerOn() : rig.engine.switches.isBypassOn(), s.state);
        if (s.replyType == nullptr)
        {
            EXPECT_TRUE (replies.empty());
            continue;
        }
        ASSERT_EQ (replies.size(), 1u);
        EXPECT_EQ (replies[0].getType().toString(), s.replyType);
        EXPECT_EQ ((bool) replies[0]["state"], s.state);
    }
}

TEST (RemoteServer, PageRequestsAnswerOnlyARealPageChange)
{
    struct Step
    {
        int page;
        bool reply;
        int pageAfter;
    };
    // The page starts at 0, so the request for 0 is silent. A request for 3 moves the page and is
    // answered. Repeating 3 is silent. 9 and -1 are refused and leave the page at 3. Finally, 4
    // moves it again.
    const Step steps[] = { { 0, false, 0 }, { 3, true, 3 }, { 3, false, 3 }, { 9, false, 3 }, { -1, false, 3 }, { 4, true, 4 } };

    RemoteRig rig;
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.page);
        client.send (RemoteTrees::buildVisiblePageRequest (s.page));
        const auto replies = client.repliesBeforePing();
        EXPECT_EQ (rig.slots.getCurrentPage(), s.pageAfter);
        // The count is asserted before replies[0] is read, so an unexpected empty result can never
        // be indexed.
        ASSERT_EQ (replies.size(), s.reply ? 1u : 0u);
        if (s.reply)
        {
            EXPECT_EQ (replies[0].getType(), RemoteIds::syncVisiblePageTree);
            EXPECT_EQ (actionOf (replies[0]), "SyncVisiblePage");
            EXPECT_EQ ((int) replies[0]["VisiblePage"], s.page);
        }
    }
}

TEST (RemoteServer, APingComesBackByteForByteWithEveryExtraProperty)
{
    RemoteRig rig;
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    // The type is arbitrary. An ActionID of "Ping" alone marks the tree as a ping to be echoed.
    juce::ValueTree ping ("AnyTypeTheTabletLikes");
    ping.setProperty ("ActionID", "Ping", nullptr);
    ping.setProperty ("sequence", 41, nullptr);
    ping.setProperty ("sentAt", (juce::int64) 1234567890123, nullptr);
    ping.setProperty ("ratio", 0.25, nullptr);
    ping.setProperty ("flag", true, nullptr);
    // The extra properties cover multi-byte UTF-8 text, binary data holding zero bytes, a nested
    // array and a child tree. Together they show that the echo keeps every kind of value.
    ping.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xb9")), nullptr);
    ping.setProperty ("blob", juce::var (juce::MemoryBlock ("\x00\x01\x02", 3)), nullptr);
    ping.setProperty ("list", juce::Array<juce::var>{ 1, "two", juce::Array<juce::var>{ 3.0 } }, nullptr);
    ping.appendChild (juce::ValueTree ("Nested").setProperty ("x", 1, nullptr), nullptr);
    ASSERT_TRUE (client.send (ping));

    const auto echo = client.receive();
    ASSERT_TRUE (echo.isValid());
    // Comparing the serialized bytes catches any change in the echo's property order, value types
    // or children, not just a changed value.
    EXPECT_EQ (RemoteFraming::writeTree (echo), RemoteFraming::writeTree (ping));
}

TEST (RemoteServer, SelectionCarriesTheWaitingSlotUntilTheKeysAreReleased)
{
    RemoteRig rig;
    rig.place (7, "Seven");
    rig.place (12, "Twelve");
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    // Skips other trees until a selection tree arrives. If the wait times out, it returns -99 as
    // the waiting index to mark that nothing came.
    auto nextSelection = [&] {
        for (;;)
        {
            const auto t = client.receive();
            if (! t.isValid() || t.getType() == RemoteIds::performSelectionTreeHost)
                return std::make_pair ((int) t["selectedIndex"], t.isValid() ? (int) t["waitingIndex"] : -99);
        }
    };

    client.send (RemoteTrees::buildPresetRequest (7));
    EXPECT_EQ (nextSelection(), std::make_pair (7, -1));

    // While note 60 is held, the request for slot 12 only waits. The selection stays at 7, the
    // waiting index is 12, and nothing new is loaded.
    rig.engine.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    client.send (RemoteTrees::buildPresetRequest (12));
    EXPECT_EQ (nextSelection(), std::make_pair (7, 12));
    EXPECT_EQ (rig.loads, juce::StringArray ({ "Seven.xml" }));

    // Releasing the key lets the engine load the waiting slot on the message thread.
    rig.engine.send (juce::MidiMessage::noteOff (1, 60));
    // After the release, slot 12 becomes selected, nothing is left waiting, and "Twelve.xml" is
    // loaded.
    EXPECT_EQ (nextSelection(), std::make_pair (12, -1));
    EXPECT_EQ (rig.loads, juce::StringArray ({ "Seven.xml", "Twelve.xml" }));
}

TEST (RemoteServer, ASecondClientTakesOverAndTheFirstIsClosedWithoutAWord)
{
    RemoteRig rig;
    PumpingClient first, second;
    ASSERT_TRUE (rig.connect (first));
    ASSERT_EQ (first.receiveGreeting().size(), 3u);

    ASSERT_TRUE (rig.connect (second));
    EXPECT_EQ (second.receiveGreeting()[0].getType(), RemoteIds::performSyncTree);

    // The first client sees its connection end with no tree sent to it.
    EXPECT_FALSE (first.receive().isValid());
    EXPECT_FALSE (first.client.isConnected());
    // The second client is still being served.
    EXPECT_TRUE (second.repliesBeforePing().empty());
    EXPECT_TRUE (rig.server.isClientConnected());
}

TEST (RemoteServer, ALostConnectionRestartsWithANewAdvertiserAndStillServes)
{
    RemoteRig rig;
    const auto firstId = rig.server.getAdvertiserId();
    // The advertiser ID is 32 characters long.
    ASSERT_EQ (firstId.length(), 32);

    {
        // The client is destroyed at the end of this block, which drops the connection.
        PumpingClient client;
        ASSERT_TRUE (rig.connect (client));
        client.receiveGreeting();
        ASSERT_TRUE (rig.server.isClientConnected());
    }

    // Losing the client makes the server restart with a new advertiser, visible here as a changed
    // ID within 3 s.
    ASSERT_TRUE (pumpUntil ([&] { return rig.server.getAdvertiserId() != firstId; }, 3000));
    EXPECT_FALSE (rig.server.isClientConnected());
    EXPECT_EQ (rig.server.getAdvertiserId().length(), 32);

    PumpingClient again;
    ASSERT_TRUE (rig.connect (again));
    EXPECT_EQ (again.receiveGreeting().size(), 3u);
    EXPECT_TRUE (again.repliesBeforePing().empty());
}

TEST (RemoteServer, ASecondServerOnATakenPortStaysQuietAndTakesOverWhenItFrees)
{
    auto first = std::make_unique<RemoteServer> (loopbackServerOptions());
    ASSERT_TRUE (first->isListening());

    auto options = loopbackServerOptions();
    // The second server asks for the port the first one holds. With a 100 ms retry interval, the
    // 350 ms pumped below allow about three attempts.
    options.port = first->getPort();
    options.listenRetryMs = 100;
    // Standard error is captured so the test can count how often the taken port is reported.
    testing::internal::CaptureStderr();
    RemoteServer second (options);
    int changes = 0;
    second.onListeningChanged = [&] { ++changes; };
    pumpMessages (350); // a few retries: said once, still taken
    const auto said = juce::String (testing::internal::GetCapturedStderr());
    EXPECT_FALSE (second.isListening());
    EXPECT_EQ (second.getAdvertiserId(), juce::String()) << "no discovery while it cannot serve";
    // indexOf equals lastIndexOf only if the phrase appears at most once. The next check makes
    // sure it appears at all.
    EXPECT_EQ (said.indexOf ("in use"), said.lastIndexOf ("in use")) << said;
    EXPECT_TRUE (said.contains ("port " + juce::String (options.port) + " is in use")) << said;

    // Destroying the first server frees the port for the second.
    first.reset();
    ASSERT_TRUE (pumpUntil ([&] { return second.isListening(); }, 3000));
    // onListeningChanged fires exactly once, when listening starts.
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (second.getAdvertiserId().length(), 32);

    PumpingClient client;
    ASSERT_TRUE (client.connect (options.port));
    EXPECT_TRUE (client.repliesBeforePing().empty()) << "the second server answers";
    pumpMessages (250);
    // After another 250 ms there are still no further changes, so the retries stopped once the
    // server was listening.
    EXPECT_EQ (changes, 1) << "once listening it stops trying";
}

TEST (RemoteServer, SlotMatrixAndPageChangesOnTheHostReachTheClient)
{
    RemoteRig rig;
    PumpingClient client;
    ASSERT_TRUE (rig.connect (client));
    client.receiveGreeting();

    // Each host-side change pushes one tree to the client with no request, in the order the
    // changes happen.
    rig.place (20, "Brass");
    auto t = client.receive();
    EXPECT_EQ (t.getType(), RemoteIds::performSyncTree);
    EXPECT_EQ (t.getChild (20)["Name"].toString(), "Brass");

    rig.engine.matrix.setNumActiveVoices (3);
    t = client.receive();
    ASSERT_EQ (t.getType(), RemoteIds::partiMatrixTree);
    EXPECT_EQ ((int) t["NumVoices"], 3);

    rig.slots.setCurrentPage (2);
    t = client.receive();
    ASSERT_EQ (t.getType(), RemoteIds::syncVisiblePageTree);
    EXPECT_EQ ((int) t["VisiblePage"], 2);
}
