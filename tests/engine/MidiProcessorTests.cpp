/*
 * Tests of the MIDI processor, run on the manual-clock rig. They cover how notes are routed by
 * mono or poly mode and by split range, and how continuous messages fan out to voices. They also
 * cover clearing the channel to 1, bypass, the slot-select controller and power off. Further tests
 * check the timing of note-offs and of queued port messages, silencing, preset loads that wait for
 * released keys and sustain, and the polling, opening and closing of input devices. Each case
 * builds a fresh rig, routes rows onto voice columns, sends messages, advances the clock and reads
 * back what the recording outputs captured.
 */
#include "EngineFixture.h"

#include <set>
#include <thread>

using namespace partivox::test;

namespace
{
// Note-on helper with channel 1 and velocity 100 unless told otherwise.
juce::MidiMessage on (int note, int channel = 1, int velocity = 100) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
// Note-off helper; velocity 64 lets a test see whether the engine keeps or replaces it.
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64); }

/** Rows 0..7 on voices 0..7, row 10 on the lower split, row 20 on the upper split; port = row + 1. */
void routeOneRowPerVoice (EngineRig& rig)
{
    // With default ports, row r leaves on port index r. The expected ports below rely on this: for
    // example, row 10 on the lower split reaches port index 10.
    for (int v = 0; v < MatrixModel::numVoices; ++v)
        rig.route (v, v);
    rig.route (10, MatrixModel::lowerSplitVoice);
    rig.route (20, MatrixModel::upperSplitVoice);
}

// A set, so duplicates and arrival order do not matter when comparing which ports were reached.
std::set<int> portsReached (const std::vector<SentMessage>& sent)
{
    std::set<int> ports;
    for (auto& s : sent)
        ports.insert (s.port);
    return ports;
}
} // namespace

TEST (MidiProcessorRouting, NotesGoByModeAndRange)
{
    struct Case
    {
        int voices;
        bool lower, upper;
        int note;
        // With 3 voices, a single poly note is expected on voice 2, which is port index 2.
        int expectedPort; // port index reached; a single poly note sounds on the lowest voice (N - 1)
    };
    // Notes 36 and 84 are the boundary notes. In mono, the first notes to reach the splits are 35
    // and 85. In poly, 36 and 84 already go to the splits.
    const Case cases[] = {
        // Mono: the range's ends belong to the voice.
        { 1, true, false, 35, 10 },
        { 1, true, false, 36, 0 },
        { 1, false, true, 84, 0 },
        { 1, false, true, 85, 20 },
        { 1, false, false, 20, 0 },
        { 1, false, false, 100, 0 },
        // Poly: the range's ends belong to the splits.
        { 3, true, false, 36, 10 },
        { 3, true, false, 37, 2 },
        { 3, false, true, 84, 20 },
        { 3, false, true, 83, 2 },
        // A side whose split is off goes to the allocator.
        { 3, false, false, 20, 2 },
        { 3, false, false, 100, 2 },
        { 4, true, true, 30, 10 },
        { 4, true, true, 90, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("voices " + std::to_string (c.voices) + " note " + std::to_string (c.note));
        EngineRig rig;
        routeOneRowPerVoice (rig);
        rig.matrix.setNumActiveVoices (c.voices);
        rig.matrix.setSplitActive (MatrixModel::lowerSplitVoice, c.lower, false);
        rig.matrix.setSplitActive (MatrixModel::upperSplitVoice, c.upper, false);
        rig.send (on (c.note));
        // Sixty milliseconds is enough for any analysis delay before the note-on leaves.
        rig.advance (60);
        const auto sent = rig.outputs.take();
        // Exactly one message must be sent: the note reaches one port and is not copied to others.
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].port, c.expectedPort);
        EXPECT_EQ (sent[0].bytes, bytesOf (on (c.note)));
    }
}

TEST (MidiProcessorRouting, ContinuousMessagesReachEveryActiveVoiceAndActiveSplit)
{
    struct Case
    {
        int voices;
        bool lower, upper;
        std::set<int> ports;
    };
    const Case cases[] = {
        { 1, false, false, { 0 } },
        { 1, true, true, { 0, 10, 20 } },
        { 3, false, false, { 0, 1, 2 } },
        { 3, true, true, { 0, 1, 2, 10, 20 } },
        { 8, false, true, { 0, 1, 2, 3, 4, 5, 6, 7, 20 } },
    };
    // The messages are sent on channel 3 so the check below can see them rewritten to channel 1.
    const juce::MidiMessage messages[] = { juce::MidiMessage::pitchWheel (3, 9000), juce::MidiMessage::controllerEvent (3, 1, 64),
                                           juce::MidiMessage::channelPressureChange (3, 50) };

    for (const auto& c : cases)
    {
        for (const auto& m : messages)
        {
            SCOPED_TRACE (m.getDescription() + " voices " + juce::String (c.voices));
            EngineRig rig;
            routeOneRowPerVoice (rig);
            rig.matrix.setNumActiveVoices (c.voices);
            rig.matrix.setSplitActive (MatrixModel::lowerSplitVoice, c.lower, false);
            rig.matrix.setSplitActive (MatrixModel::upperSplitVoice, c.upper, false);
            rig.send (m);
            rig.advance (2);
            const auto sent = rig.outputs.take();
            EXPECT_EQ (portsReached (sent), c.ports);
            // The count matching the port set means each port got the message once.
            EXPECT_EQ (sent.size(), c.ports.size());
            for (auto& s : sent)
                EXPECT_EQ (s.message().getChannel(), 1);
        }
    }
}

TEST (MidiProcessorRouting, ChannelIsClearedToOne)
{
    EngineRig rig;
    rig.route (0, 0);
    rig.send (on (60, 7));
    rig.advance (1);
    const auto sent = rig.outputs.take();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].bytes, bytesOf (on (60, 1)));
}

TEST (MidiProcessorRouting, MessagesNoModeRoutesAreDropped)
{
    // Polyphonic aftertouch, program change, sysex, clock and song position are all expected to go
    // nowhere, in both mono and poly.
    const juce::MidiMessage dropped[] = { juce::MidiMessage::aftertouchChange (1, 60, 30), juce::MidiMessage::programChange (1, 5),
                                          juce::MidiMessage::createSysExMessage ("\x01\x02", 2), juce::MidiMessage::midiClock(),
                                          juce::MidiMessage::songPositionPointer (3) };
    for (int voices : { 1, 4 })
    {
        for (const auto& m : dropped)
        {
            SCOPED_TRACE (m.getDescription());
            EngineRig rig;
            routeOneRowPerVoice (rig);
            rig.matrix.setNumActiveVoices (voices);
            rig.send (m);
            rig.advance (5);
            EXPECT_TRUE (rig.outputs.take().empty());
        }
    }
}

TEST (MidiProcessorRouting, BypassSendsTheMessageUnchangedToAll32Ports)
{
    EngineRig rig;
    routeOneRowPerVoice (rig);
    rig.switches.setBypass (true, false);
    rig.send (on (60, 5));
    rig.advance (1);
    const auto sent = rig.outputs.take();
    // Bypass ignores routing: every one of the 32 ports gets the message, still on channel 5.
    ASSERT_EQ (sent.size(), 32u);
    for (int p = 0; p < 32; ++p)
    {
        EXPECT_EQ (sent[(size_t) p].port, p);
        EXPECT_EQ (sent[(size_t) p].bytes, bytesOf (on (60, 5)));
    }
}

TEST (MidiProcessorRouting, Controller31SelectsASlotAndIsNeverPassedOn)
{
    for (bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass);
        EngineRig rig;
        routeOneRowPerVoice (rig);
        rig.switches.setBypass (bypass, false);
        rig.send (juce::MidiMessage::controllerEvent (1, 31, 2));
        // The second request, for slot 5, is outside the three slots, so only slot 2 is requested
        // and loaded.
        rig.send (juce::MidiMessage::controllerEvent (1, 31, 5)); // there are three slots
        rig.advance (3);
        pumpMessages (20);
        // In neither mode does controller 31 reach a port.
        EXPECT_TRUE (rig.outputs.take().empty());
        EXPECT_EQ (rig.quickLoad.requested, (std::vector<int> { 2 }));
        EXPECT_EQ (rig.quickLoad.loaded, (std::vector<int> { 2 }));
    }
}

TEST (MidiProcessorRouting, PowerOffStillCountsAndShowsTheKeyButSendsNothing)
{
    EngineRig rig;
    routeOneRowPerVoice (rig);
    rig.switches.setPower (false, false);
    rig.send (on (60));
    rig.send (juce::MidiMessage::controllerEvent (1, 64, 127));
    rig.send (juce::MidiMessage::controllerEvent (1, 31, 1));
    rig.advance (5);
    pumpMessages (20);

    EXPECT_TRUE (rig.outputs.take().empty());
    EXPECT_EQ (rig.processor.getHeldNoteCount(), 1);
    EXPECT_EQ (rig.keyboard.heldNoteCount.load(), 1);
    EXPECT_EQ (rig.keyboard.sustainValue.load(), 127);
    // The keyboard model shows sustain at 127, but the processor's own sustain value stays 0 while
    // power is off.
    EXPECT_EQ (rig.processor.getSustainValue(), 0); // only stored while power is on
    EXPECT_TRUE (rig.keyboard.isNoteDown (60)) << "the on-screen keyboard shows the key";
    // Controller 31 requests no slot while power is off.
    EXPECT_TRUE (rig.quickLoad.requested.empty());
}

TEST (MidiProcessorRouting, NoteOffLeavesAfterTheAnalysisTimeControllersOnTheNextTick)
{
    EngineRig rig;
    rig.route (0, 0);
    rig.settings.set (SettingsModel::Value::waitTime, 25);
    rig.send (on (60));
    rig.advance (5);
    rig.outputs.take();

    rig.send (off (60));
    rig.send (juce::MidiMessage::controllerEvent (1, 7, 1));
    rig.advance (40);
    const auto sent = rig.outputs.take();
    ASSERT_EQ (sent.size(), 2u);
    // The controller was sent at tick 5 and leaves on the next tick, 6.
    EXPECT_EQ (sent[0].tick, 6);  // the controller
    // The note-off was sent at tick 5 and leaves at 5 + 25 + 1 = 31.
    EXPECT_EQ (sent[1].tick, 31); // the note-off, 25 + 1 ms later
    EXPECT_TRUE (sent[1].message().isNoteOff());
}

TEST (MidiProcessorTiming, PortMessagesCarryTheTickTheyWereDueOnEvenFromALatePass)
{
    EngineRig rig;
    rig.route (0, 0);
    rig.settings.set (SettingsModel::Value::waitTime, 25);
    auto momentOf = [&] (int64_t tick) { return rig.clock.toSteadyTime ((double) tick); };

    // The scheduler wakes late: one pass on tick 40 sends what was due on ticks 11 and 36.
    rig.clock.set (10);
    rig.send (on (60));
    rig.send (off (60));
    rig.clock.set (40);
    rig.scheduler.runDue();
    auto sent = rig.outputs.take();
    ASSERT_EQ (sent.size(), 2u);
    // The port is handed both messages on tick 40, but each carries the moment it was due.
    EXPECT_EQ (sent[0].tick, 40);
    EXPECT_EQ (sent[0].moment, momentOf (11));
    EXPECT_EQ (sent[1].moment, momentOf (36));

    // On time, a later row's copy with the humanizer's stagger: its own tick as well.
    rig.route (1, 0);
    rig.settings.set (SettingsModel::Value::ccTiming, 1.0);
    rig.send (juce::MidiMessage::controllerEvent (1, 7, 1));
    rig.advance (200);
    sent = rig.outputs.take();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].moment, momentOf (41));
    EXPECT_EQ (sent[1].moment, momentOf (40 + 139));

    // Silencing does not pass the queue: it is meant for the present.
    rig.processor.sendAllNotesOff();
    sent = rig.outputs.take();
    ASSERT_FALSE (sent.empty());
    for (const auto& s : sent)
        EXPECT_EQ (s.moment, momentOf (240));
}

TEST (MidiProcessorRouting, RowWithoutPortAndPortsBeyondTheConnectedOnesSendNothing)
{
    EngineRig rig;
    rig.route (0, 0);
    rig.route (1, 0);
    rig.route (2, 0);
    // Port 0 means no port; ports count from 1, so port 4 is index 3.
    rig.matrix.setPort (0, 0);  // none selected
    rig.matrix.setPort (1, 30); // not connected below
    rig.matrix.setPort (2, 4);
    // With 10 ports connected, port 30 (index 29) is out of reach, so only row 2 sends.
    rig.outputs.connected = 10;
    rig.send (on (60));
    rig.advance (2);
    const auto sent = rig.outputs.take();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].port, 3);
}

TEST (MidiProcessor, SendAllNotesOffSilencesWhatWasSent)
{
    EngineRig rig;
    rig.route (0, 0);
    rig.matrix.setPort (0, 4);
    rig.send (on (60));
    rig.send (juce::MidiMessage::controllerEvent (1, 7, 90));
    rig.send (off (60));
    // A direct send to port index 3, the same port row 0 uses through port 4.
    rig.processor.sendToPort (on (64), 3);
    rig.advance (40);
    rig.outputs.take();

    rig.processor.sendAllNotesOff();
    const auto sent = rig.outputs.take();
    // Each of the 32 ports gets an All Notes Off (controller 0x7b). Port 3 also gets three
    // note-offs ahead of its All Notes Off.
    ASSERT_EQ (sent.size(), 32u + 3u);
    std::vector<std::vector<juce::uint8>> port3;
    for (auto& s : sent)
    {
        if (s.port == 3)
            port3.push_back (s.bytes);
        else
            EXPECT_EQ (s.bytes, (std::vector<juce::uint8> { 0xb0, 0x7b, 0x00 }));
    }
    // On port 3, each note-off uses velocity 127, and the All Notes Off comes last.
    const std::vector<std::vector<juce::uint8>> expected { { 0x80, 60, 127 }, { 0x80, 7, 127 }, { 0x80, 64, 127 }, { 0xb0, 0x7b, 0x00 } };
    EXPECT_EQ (port3, expected);
    // After silencing, no notes are left recorded as sent on port 3.
    EXPECT_TRUE (rig.processor.getSentNotes (3).empty());
}

TEST (MidiProcessor, WaitingPresetLoadsOneSlotPerEndCheck)
{
    EngineRig rig;
    rig.route (0, 0);
    // While notesHeld is set, the fake queue marks a requested slot as waiting instead of loading
    // it.
    rig.quickLoad.notesHeld = true;
    rig.send (on (60));
    rig.send (juce::MidiMessage::controllerEvent (1, 31, 2));
    // Slot 2 is requested first, then slot 1, so the loading order below shows how waiting slots
    // are picked.
    rig.send (juce::MidiMessage::controllerEvent (1, 31, 1));
    pumpMessages (20);
    EXPECT_TRUE (rig.quickLoad.loaded.empty());

    int stateChanges = 0;
    rig.matrix.onStateChanged = [&] { ++stateChanges; };
    rig.quickLoad.notesHeld = false;
    // Releasing the last key runs an end check, which loads the lowest waiting slot and changes
    // the matrix state once.
    rig.send (off (60));
    pumpMessages (20);
    EXPECT_EQ (rig.quickLoad.loaded, (std::vector<int> { 1 })); // the first waiting slot in order
    EXPECT_EQ (stateChanges, 1);

    // Any later message runs another end check, which loads the remaining slot, 2.
    rig.send (juce::MidiMessage::controllerEvent (1, 7, 1));
    pumpMessages (20);
    EXPECT_EQ (rig.quickLoad.loaded, (std::vector<int> { 1, 2 }));
}

TEST (MidiProcessor, WaitingPresetWaitsForSustainButNotForUnmatchedNoteOffs)
{
    EngineRig rig;
    rig.quickLoad.waiting[0] = true;
    // Sustain held down keeps slot 0 waiting.
    rig.send (juce::MidiMessage::controllerEvent (1, 64, 127));
    rig.send (off (50)); // unmatched: the count stays at zero instead of owing a note-on
    pumpMessages (20);
    EXPECT_TRUE (rig.quickLoad.loaded.empty());
    EXPECT_EQ (rig.processor.getHeldNoteCount(), 0);
    EXPECT_EQ (rig.keyboard.heldNoteCount.load(), 0);
    // Releasing sustain, with no notes counted, lets slot 0 load.
    rig.send (juce::MidiMessage::controllerEvent (1, 64, 0));
    pumpMessages (20);
    EXPECT_EQ (rig.quickLoad.loaded, (std::vector<int> { 0 }));

    // A key held after that makes the next slot wait as before.
    rig.quickLoad.waiting[1] = true;
    rig.send (on (50));
    pumpMessages (20);
    EXPECT_EQ (rig.quickLoad.loaded, (std::vector<int> { 0 }));
    rig.send (off (50));
    pumpMessages (20);
    EXPECT_EQ (rig.quickLoad.loaded, (std::vector<int> { 0, 1 }));
}

TEST (MidiProcessor, NothingQueuedBeforeASilenceSoundsAfterIt)
{
    // Later rows get their copies of a note up to a quarter second late; silencing (power
    // off, bypass, a preset load) must not let those start after it.
    struct Case
    {
        const char* what;
        int voices;
        std::function<void (EngineRig&)> silence;
    };
    const Case cases[] = {
        { "mono, released held notes", 1, [] (EngineRig& rig) { rig.processor.releaseHeldNotes(); } },
        { "poly, released held notes", 2, [] (EngineRig& rig) { rig.processor.releaseHeldNotes(); } },
        { "poly, silenced", 2, [] (EngineRig& rig) { rig.processor.silence(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineRig rig;
        // With note timing at full, later rows' copies may start up to a quarter second after the
        // first, so advancing 400 ms afterwards lets any queued copy come out.
        rig.settings.set (SettingsModel::Value::noteTiming, 1.0);
        rig.settings.set (SettingsModel::Value::waitTime, 10);
        // Eight rows share the voice columns as row % voices; in mono, all of them sit on voice 0.
        for (int row = 0; row < 8; ++row)
            rig.route (row, row % c.voices);
        rig.processor.recomputeMode();

        rig.send (on (60));
        rig.send (on (64));
        rig.advance (c.voices == 1 ? 2 : 14); // past the poly stage's analysis time
        c.silence (rig);
        rig.advance (400);

        // In the order sent: a note sounds from its note-on until a note-off or All Notes Off.
        std::set<std::pair<int, int>> sounding;
        size_t noteOns = 0;
        // The captured stream is replayed in order: a note-on adds a (port, note) pair, a note-off
        // removes it, and an All Notes Off clears its port. Any pair left at the end means a note
        // started after the silence.
        for (const auto& s : rig.outputs.take())
        {
            const auto m = s.message();
            if (m.isNoteOn())
            {
                sounding.insert ({ s.port, m.getNoteNumber() });
                ++noteOns;
            }
            else if (m.isNoteOff())
                sounding.erase ({ s.port, m.getNoteNumber() });
            else if (m.isAllNotesOff())
                for (auto it = sounding.begin(); it != sounding.end();)
                    it = it->first == s.port ? sounding.erase (it) : std::next (it);
        }
        EXPECT_GT (noteOns, 0u) << "something was played before the silence";
        EXPECT_TRUE (sounding.empty()) << sounding.size() << " notes still sound, the first on port " << sounding.begin()->first;
    }
}

TEST (MidiProcessor, ANoteOffThatNeverComesStopsHoldingTheSlotsWhenItCannotCome)
{
    struct Case
    {
        const char* what;
        std::function<void (EngineRig&)> act;
    };
    // Three ways a key can end up never getting its note-off. Each must release the held key and
    // sustain, load the waiting slot and silence the sounding note.
    const Case cases[] = {
        { "the device is unplugged",
          [] (EngineRig& rig) {
              rig.inputBackend.devices.removeString ("Keys");
              rig.processor.pollInputDevices();
          } },
        { "the device is unticked", [] (EngineRig& rig) { rig.inputs.setSelected (rig.inputs.indexOf ("Keys"), false, true); } },
        { "the held notes are released (power off, bypass, ports made again)", [] (EngineRig& rig) { rig.processor.releaseHeldNotes(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineRig rig;
        rig.route (0, 0);
        // Two devices are listed but only Keys is ticked; unplugging or unticking it is what each
        // case tests.
        rig.inputBackend.devices = { "Keys", "Pad" };
        rig.processor.pollInputDevices();
        rig.inputs.setSelected (rig.inputs.indexOf ("Keys"), true, true);
        ASSERT_TRUE (rig.processor.isInputOpen ("Keys"));

        rig.send (on (60));
        rig.send (juce::MidiMessage::controllerEvent (1, 64, 127));
        rig.advance (100);
        rig.quickLoad.waiting[2] = true;
        rig.send (juce::MidiMessage::controllerEvent (1, 7, 100)); // an end check while the key is down
        pumpMessages (20);
        ASSERT_TRUE (rig.quickLoad.loaded.empty()) << "a held key keeps the slot waiting";
        rig.outputs.take();

        c.act (rig);
        pumpMessages (20);
        // Slot 2 loads once nothing is held, without any note-off or sustain release arriving.
        EXPECT_EQ (rig.quickLoad.loaded, (std::vector<int> { 2 }));
        EXPECT_EQ (rig.processor.getHeldNoteCount(), 0);
        EXPECT_EQ (rig.processor.getSustainValue(), 0);
        EXPECT_FALSE (rig.keyboard.areNotesHeld());
        EXPECT_FALSE (rig.keyboard.isNoteDown (60));
        const auto sent = rig.outputs.take();
        const auto silenced = std::any_of (sent.begin(), sent.end(), [] (const SentMessage& s) {
            // The sounding note 60 on port 0 is ended with a velocity 127 note-off.
            return s.port == 0 && s.bytes == std::vector<juce::uint8> { 0x80, 60, 127 };
        });
        EXPECT_TRUE (silenced) << "the note that was sounding is silenced";

        // The late note-off, should it still come, leaves the count at zero.
        rig.send (off (60));
        // A late note-off must not push the count below zero.
        EXPECT_EQ (rig.processor.getHeldNoteCount(), 0);
        EXPECT_EQ (rig.keyboard.heldNoteCount.load(), 0);
    }
}

TEST (MidiProcessor, TickedInputsThatWentWithTheirServerAreOpenedAgainWhenListedAgain)
{
    EngineRig rig;
    rig.inputBackend.devices = { "keys:out", "pad:out", "Local Keys" };
    rig.processor.pollInputDevices();
    for (const auto* name : { "keys:out", "pad:out", "Local Keys" })
        rig.inputs.setSelected (rig.inputs.indexOf (name), true, true);
    ASSERT_EQ (rig.inputBackend.opened.size(), 3);

    // The device list may be read between the server going and the engine being told.
    bool serverGone = true;
    // While this returns true, inputs that vanish from the list stay ticked so they can reopen
    // when they return.
    rig.processor.areVanishingInputsComingBack = [&] { return serverGone; };
    rig.inputBackend.devices = { "Local Keys" };
    rig.processor.pollInputDevices();
    // Only the input still listed stays open; the other two are closed but keep their ticks.
    EXPECT_EQ (rig.inputBackend.opened, juce::StringArray ("Local Keys"));
    serverGone = false;

    // One comes back with the server, the other a little later.
    rig.inputBackend.devices = { "keys:out", "Local Keys" };
    rig.processor.pollInputDevices();
    EXPECT_TRUE (rig.processor.isInputOpen ("keys:out"));
    EXPECT_TRUE (rig.inputs.getItem (rig.inputs.indexOf ("keys:out")).selected);
    rig.inputBackend.devices = { "keys:out", "pad:out", "Local Keys" };
    rig.processor.pollInputDevices();
    EXPECT_TRUE (rig.processor.isInputOpen ("pad:out"));
    // All three inputs were started again after reopening.
    EXPECT_EQ (rig.inputBackend.started.size(), 3);

    // A device unplugged while the server runs comes back unticked, as ever.
    rig.inputBackend.devices = { "keys:out", "pad:out" };
    rig.processor.pollInputDevices();
    rig.inputBackend.devices = { "keys:out", "pad:out", "Local Keys" };
    rig.processor.pollInputDevices();
    EXPECT_FALSE (rig.processor.isInputOpen ("Local Keys"));
    EXPECT_FALSE (rig.inputs.getItem (rig.inputs.indexOf ("Local Keys")).selected);
}

TEST (MidiProcessor, ModeFollowsTheVoiceCount)
{
    struct Case
    {
        int voices, mode;
    };
    // Only exactly one voice gives mode 0; zero voices and any count above one give mode 1.
    for (auto c : { Case { 1, 0 }, Case { 0, 1 }, Case { 2, 1 }, Case { 8, 1 }, Case { 12, 1 } })
    {
        EngineRig rig;
        rig.matrix.setNumActiveVoices (c.voices);
        EXPECT_EQ (rig.processor.getMode(), c.mode) << c.voices;
    }
}

TEST (MidiProcessor, InputDevicesArePolledOpenedAndClosed)
{
    EngineRig rig;
    int changes = 0;
    rig.processor.onInputDevicesChanged = [&] { ++changes; };
    // One of the four names is left out of the available inputs, and the rest are sorted by name.
    // Busy Box is listed but fails to open.
    rig.inputBackend.devices = { "Zeta Keys", "Alpha Pad", "Partivox Port 01", "Busy Box" };
    rig.inputBackend.busy = { "Busy Box" };

    rig.processor.pollInputDevices();
    // A second poll over an unchanged list reports no change.
    rig.processor.pollInputDevices();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (rig.processor.getAvailableInputs(), juce::StringArray ({ "Alpha Pad", "Busy Box", "Zeta Keys" }));
    ASSERT_EQ (rig.inputs.getNumItems(), 3);

    int failures = 0;
    rig.processor.onInputOpenFailed = [&] { ++failures; };
    // Index 0 is Alpha Pad, which opens and starts. Index 1 is Busy Box, which fails once and has
    // its tick taken back.
    rig.inputs.setSelected (0, true, true);
    rig.inputs.setSelected (1, true, true);
    EXPECT_TRUE (rig.processor.isInputOpen ("Alpha Pad"));
    EXPECT_TRUE (rig.inputBackend.started.contains ("Alpha Pad"));
    EXPECT_EQ (failures, 1);
    EXPECT_FALSE (rig.inputs.getItem (1).selected); // the selection is taken back

    rig.inputs.setSelected (0, false, true);
    EXPECT_FALSE (rig.processor.isInputOpen ("Alpha Pad"));
    // Unticking destroys the open input, which removes it from the fake's opened list.
    EXPECT_TRUE (rig.inputBackend.opened.isEmpty());

    // A device that vanishes changes the list a second time and drops its item.
    rig.inputBackend.devices.removeString ("Zeta Keys");
    rig.processor.pollInputDevices();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (rig.inputs.getNumItems(), 2);
}

TEST (MidiProcessor, ABackendThatTellsOfItsChangesIsLookedAtOnlyWhenItDoes)
{
    EngineRig rig;
    rig.inputBackend.polled = false;
    rig.inputBackend.devices = { "keys:out" };
    rig.processor.pollInputDevices();
    ASSERT_EQ (rig.processor.getAvailableInputs(), juce::StringArray ("keys:out"));

    // Unreported, a change stays unseen: nothing looks once a second.
    rig.inputBackend.devices = { "keys:out", "pad:out" };
    // The count of list reads is the measure: with polling off, 1300 ms of pumping must add none.
    const auto looks = rig.inputBackend.looks.load();
    pumpMessages (1300);
    EXPECT_EQ (rig.inputBackend.looks.load(), looks);

    // Reports from another thread, in a burst, bring one look.
    std::thread reporter ([&] {
        // Five reports from another thread, coming together, must lead to a single read on the
        // message thread.
        for (int i = 0; i < 5; ++i)
            rig.inputBackend.listener();
    });
    reporter.join();
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor.getAvailableInputs().contains ("pad:out"); }));
    pumpMessages (20);
    EXPECT_EQ (rig.inputBackend.looks.load(), looks + 1);

    // Once the backend needs polling again (told once), it is looked at every second.
    rig.inputBackend.polled = true;
    // One report is enough for the processor to learn that polling is needed again; from then on
    // the list is read without further reports.
    rig.inputBackend.listener();
    ASSERT_TRUE (pumpUntil ([&] { return rig.inputBackend.looks.load() == looks + 2; }));
    rig.inputBackend.devices = { "pad:out" };
    // Up to 2500 ms is allowed for a regular poll to notice the new list.
    EXPECT_TRUE (pumpUntil ([&] { return rig.processor.getAvailableInputs() == juce::StringArray ("pad:out"); }, 2500));
}

TEST (MidiProcessor, AnyBytesAreRoutedOrDroppedWithoutHarm)
{
    juce::Random random (42);
    for (int voices : { 1, 3 })
    {
        for (bool bypass : { false, true })
        {
            EngineRig rig;
            routeOneRowPerVoice (rig);
            rig.matrix.setNumActiveVoices (voices);
            rig.switches.setBypass (bypass, false);
            for (int i = 0; i < 2000; ++i)
            {
                // Each message has 1 to 39 random bytes, and the clock moves 3 ms after every
                // fiftieth message.
                std::vector<juce::uint8> bytes ((size_t) random.nextInt ({ 1, 40 }));
                for (auto& b : bytes)
                    b = (juce::uint8) random.nextInt (256);
                rig.send (juce::MidiMessage (bytes.data(), (int) bytes.size()));
                if (i % 50 == 0)
                    rig.advance (3);
            }
            rig.advance (300);
            rig.processor.sendAllNotesOff();

            // Whatever the bytes were, every note that reached a port is ended by the
            // silencing, on its own channel (bypass passes every channel through).
            std::map<int, std::set<std::pair<int, int>>> sounding; // port -> (channel, note)
            int noteOns = 0;
            for (const auto& s : rig.outputs.take())
            {
                // A receiver reads a note from a status byte and two data bytes below 0x80.
                if (s.bytes.size() < 3 || s.bytes[1] >= 0x80 || s.bytes[2] >= 0x80)
                    continue;
                const int type = s.bytes[0] & 0xf0, channel = s.bytes[0] & 0x0f, data1 = s.bytes[1];
                auto& notes = sounding[s.port];
                // A note-on with velocity 0 counts as a note-off, so it falls to the branch below.
                if (type == 0x90 && s.bytes[2] > 0)
                {
                    notes.insert ({ channel, data1 });
                    ++noteOns;
                }
                else if (type == 0x80 || type == 0x90)
                    notes.erase ({ channel, data1 });
                else if (type == 0xb0 && (data1 == 0x7b || data1 == 0x78))
                    notes.erase (notes.lower_bound ({ channel, 0 }), notes.lower_bound ({ channel + 1, 0 }));
            }
            EXPECT_GT (noteOns, 0) << "the random input played notes";
            for (const auto& [port, notes] : sounding)
                for (const auto& [channel, note] : notes)
                    ADD_FAILURE() << "voices " << voices << (bypass ? ", bypass" : "") << ": note " << note
                                  << " on channel " << (channel + 1) << " of port " << (port + 1) << " still sounds";
        }
    }
}
