/*
 * Checks how MidiPorts sets up, uses and releases virtual MIDI ports, using a RecordingPortKit and
 * a NonePortKit in place of real ports. The recording kit logs every add, connect, remove and
 * disconnect, stores each send, and lets a test feed bytes into the loopback. Each test builds a
 * MidiPorts on a kit and drives it. It then compares the kit's log, its stored sends and the
 * captured standard output with what it expects. Standard output is captured around each MidiPorts
 * lifetime because destroying it prints shutdown lines, and the kit prints a "<d:handle>" mark for
 * each disconnect.
 */
#include "RecordingPortKit.h"

#include "ports/IncomingMidiBytes.h"
#include "ports/MidiPorts.h"
#include "ports/NonePortKit.h"

#include <gtest/gtest.h>

using partivox::test::RecordingPortKit;

namespace
{
// Pads the number to two digits, so 1 gives "Partivox Port 01" and 32 gives "Partivox Port 32".
// These are the names the kit logs and matches against existing ports and the refused connection.
juce::String portName (int number)
{
    return "Partivox Port " + juce::String (number).paddedLeft ('0', 2);
}

// One start-up scenario: which output ports and whether the loopback already exist, and which
// port's connection the kit refuses.
struct SequenceCase
{
    const char* label;
    std::vector<int> existingPorts; // port numbers that exist before start-up
    bool loopbackExists;
    // Ports connect from 1 upward, so refusing port n leaves n - 1 ports connected and no loopback
    // connection.
    int refusedPort; // port number whose connection fails, 0 for none
};

// gtest calls this to print a parameter, so a failing case shows its label instead of its raw
// bytes.
void PrintTo (const SequenceCase& c, std::ostream* os)
{
    *os << c.label;
}

class PortSequence : public ::testing::TestWithParam<SequenceCase>
{
};

/** What the set-up must call, in order, for a case. */
std::vector<juce::String> expectedLog (const SequenceCase& c)
{
    // Builds the log RecordingPortKit should hold after MidiPorts is constructed, in call order.
    std::vector<juce::String> log;
    // A port is added only if it is missing, because the kit's findPort finds names listed in
    // existing and the set-up reuses them. For "someExisting", ports 02, 17 and 32 get no add.
    for (int n = 1; n <= 32; ++n)
        if (std::find (c.existingPorts.begin(), c.existingPorts.end(), n) == c.existingPorts.end())
            log.push_back ("add " + portName (n));
    if (! c.loopbackExists)
        log.push_back ("add Partivox Loopback");

    // Connections follow port order. At the refused port the log ends with that port's removal, so
    // no later port and no loopback connect is expected. For "fifthRefused" that is connect 01 to
    // 05, then remove 05.
    for (int n = 1; n <= 32; ++n)
    {
        log.push_back ("connect " + portName (n) + " send");
        if (n == c.refusedPort)
        {
            log.push_back ("remove " + portName (n));
            return log;
        }
    }
    // Reached only when no port was refused: the loopback is connected last, on the receive side.
    log.push_back ("connect Partivox Loopback receive");
    return log;
}
} // namespace

TEST_P (PortSequence, MakesReusesAndConnectsInOrder)
{
    const auto& c = GetParam();
    RecordingPortKit kit;
    for (auto n : c.existingPorts)
        kit.existing.add (portName (n));
    if (c.loopbackExists)
        kit.existing.add ("Partivox Loopback");
    if (c.refusedPort > 0)
        kit.refuseConnectionOf = portName (c.refusedPort);

    // Capture starts before construction so the shutdown lines and disconnect marks printed at the
    // end of the block are caught.
    testing::internal::CaptureStdout();
    {
        MidiPorts ports (kit);
        EXPECT_EQ (kit.log, expectedLog (c));

        // With port 5 refused, ports 1 to 4 stay connected, giving 4; with no refusal all 32 are
        // connected.
        const auto connected = c.refusedPort > 0 ? c.refusedPort - 1 : 32;
        EXPECT_EQ (ports.getNumConnectedPorts(), connected);
        EXPECT_EQ (ports.isLoopbackConnected(), c.refusedPort == 0);
        // Empties the start-up log, so after destruction the log holds only the disconnects.
        kit.log.clear();
    }
    const auto output = testing::internal::GetCapturedStdout();

    // Release: every output handle between the first two texts, the loopback before the third.
    juce::String expected = "Shutting down 1\n";
    std::vector<juce::String> disconnects;
    const auto connected = c.refusedPort > 0 ? c.refusedPort - 1 : 32;
    for (int p = 1; p <= connected; ++p)
    {
        // findPort returns the index the kit stored for the name, which is the handle connect
        // returned, so it matches the mark that disconnect prints.
        expected << "<d:" << kit.findPort (portName (p)) << ">";
        disconnects.push_back ("disconnect " + portName (p));
    }
    expected << "Shutting down 2\n";
    // The loopback is disconnected only when it was connected, that is, when no output was
    // refused.
    if (c.refusedPort == 0)
    {
        expected << "<d:" << kit.findPort ("Partivox Loopback") << ">";
        disconnects.push_back ("disconnect Partivox Loopback");
    }
    expected << "Shutting down 3\n";
    EXPECT_EQ (juce::String (output), expected);
    EXPECT_EQ (kit.log, disconnects);
}

// The name generator turns each label into the test name, so a run reports, for example,
// PortSetUp/PortSequence.MakesReusesAndConnectsInOrder/fifthRefused.
INSTANTIATE_TEST_SUITE_P (PortSetUp, PortSequence,
                          ::testing::Values (SequenceCase { "fresh", {}, false, 0 },
                                             SequenceCase { "allExisting", { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                                             12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                                             23, 24, 25, 26, 27, 28, 29, 30, 31, 32 },
                                                           true, 0 },
                                             SequenceCase { "someExisting", { 2, 17, 32 }, false, 0 },
                                             SequenceCase { "firstRefused", {}, false, 1 },
                                             SequenceCase { "fifthRefused", { 5 }, true, 5 },
                                             SequenceCase { "lastRefused", {}, false, 32 }),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.label); });

// Port indexes start at 0 while port names start at 01, so index 4 is expected to reach "Partivox
// Port 05".
TEST (PortSend, GoesToTheConnectedHandleOfTheIndexOrIsDropped)
{
    struct Case
    {
        int refusedPort, portIndex;
        bool sent;
    };
    // Indexes 32 and -1 lie outside the 32 outputs. With port 6 refused, only indexes 0 to 4 have
    // connections, so index 5 is dropped. Refusing port 1 leaves no connection at all.
    const Case cases[] = { { 0, 0, true },  { 0, 4, true },  { 0, 31, true }, { 0, 32, false },
                           { 0, -1, false }, { 6, 4, true }, { 6, 5, false }, { 1, 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "refused " << c.refusedPort << ", index " << c.portIndex);
        RecordingPortKit kit;
        if (c.refusedPort > 0)
            kit.refuseConnectionOf = portName (c.refusedPort);

        testing::internal::CaptureStdout();
        {
            MidiPorts ports (kit);
            const juce::uint8 note[] = { 0x90, 60, 100 };
            // A moment away from the default value, so the check shows the send carries its moment
            // through unchanged.
            const auto moment = SteadyTime() + std::chrono::microseconds (123456789);
            ports.sendToPort (c.portIndex, note, 3, moment);

            if (c.sent)
            {
                ASSERT_EQ (kit.sent.size(), 1u);
                EXPECT_EQ (kit.nameOf (kit.sent[0].handle), portName (c.portIndex + 1));
                EXPECT_EQ (kit.sent[0].bytes, (std::vector<juce::uint8> { 0x90, 60, 100 }));
                EXPECT_EQ (kit.sent[0].moment, moment);
                EXPECT_EQ (ports.getNumDroppedSends(), 0u);
            }
            else
            {
                EXPECT_TRUE (kit.sent.empty());
                EXPECT_EQ (ports.getNumDroppedSends(), 1u);
            }
        }
        // The shutdown text is discarded here; the capture only keeps it out of the test output.
        testing::internal::GetCapturedStdout();
    }
}

TEST (PortLoopbackBytes, OnlyCompleteMessagesPassAndOnlyWhileTheGateIsOn)
{
    using Bytes = std::vector<juce::uint8>;
    struct Case
    {
        const char* label;
        Bytes bytes;
        bool complete;
    };
    // Each row is also checked against IncomingMidiBytes::formCompleteMessage. By the table, a
    // complete message is a status byte with exactly its data bytes, or sysex framed by 0xf0 and
    // 0xf7 with only data bytes between. Running status, extra or missing bytes and stray status
    // bytes are rejected.
    const Case cases[] = {
        { "note on", { 0x90, 60, 100 }, true },
        { "note on channel 5", { 0x94, 60, 100 }, true },
        { "note off", { 0x80, 60, 0 }, true },
        { "controller", { 0xb0, 7, 99 }, true },
        { "program change", { 0xc0, 5 }, true },
        { "channel pressure", { 0xd0, 64 }, true },
        { "pitch bend", { 0xe0, 0, 64 }, true },
        { "song position", { 0xf2, 1, 2 }, true },
        { "clock", { 0xf8 }, true },
        { "sysex", { 0xf0, 0x7e, 0x01, 0xf7 }, true },
        { "empty sysex", { 0xf0, 0xf7 }, true },
        { "empty", {}, false },
        { "lone data byte", { 0x40 }, false },
        { "running status", { 0x40, 0x7f }, false },
        { "truncated note", { 0x90, 60 }, false },
        { "status only", { 0x90 }, false },
        { "overlong note", { 0x90, 60, 100, 1 }, false },
        { "status as data", { 0x90, 0x90, 100 }, false },
        { "lone end of sysex", { 0xf7 }, false },
        { "unterminated sysex", { 0xf0, 1, 2, 3 }, false },
        { "sysex start only", { 0xf0 }, false },
        { "status inside sysex", { 0xf0, 1, 0x90, 0xf7 }, false },
    };

    for (const bool gate : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.label << (gate ? ", gate on" : ", gate off"));
            RecordingPortKit kit;
            testing::internal::CaptureStdout();
            {
                MidiPorts ports (kit);
                std::vector<Bytes> delivered;
                // The first function is the gate and the second receives the message. Complete
                // messages reach the receiver only while the gate returns true.
                ports.setLoopbackTarget ([gate] { return gate; },
                                         [&] (const juce::MidiMessage& m) {
                                             delivered.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
                                             // Delivered messages carry a zero time stamp.
                                             EXPECT_EQ (m.getTimeStamp(), 0.0);
                                         });
                // Calls the stored receive callback with the default SteadyTime moment.
                kit.receive (c.bytes);

                EXPECT_EQ (IncomingMidiBytes::formCompleteMessage (c.bytes.data(), (int) c.bytes.size()), c.complete);
                if (c.complete && gate)
                    EXPECT_EQ (delivered, std::vector<Bytes> { c.bytes });
                else
                    EXPECT_TRUE (delivered.empty());
                // A malformed event is counted whether the gate is on or off; a complete one never
                // is.
                EXPECT_EQ (ports.getNumMalformedLoopbackEvents(), c.complete ? 0u : 1u);
            }
            testing::internal::GetCapturedStdout();
        }
    }
}

TEST (PortLoopbackBytes, AnyBytesAtAllAreTakenWithoutHarm)
{
    RecordingPortKit kit;
    testing::internal::CaptureStdout();
    {
        MidiPorts ports (kit);
        // A fixed seed gives the same byte sequences on every run, so a failure repeats.
        juce::Random random (20240611);
        std::vector<juce::uint8> bytes;
        int delivered = 0;
        ports.setLoopbackTarget ([] { return true; },
                                 [&] (const juce::MidiMessage& m) {
                                     ++delivered;
                                     // Each delivered message must equal the bytes just fed in.
                                     // This ties every delivery to the current receive call.
                                     ASSERT_EQ (std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()), bytes);
                                 });

        constexpr int rounds = 20000;
        int complete = 0;
        for (int i = 0; i < rounds; ++i)
        {
            // nextInt (12) gives lengths from 0 to 11, so empty input occurs too.
            bytes.resize ((size_t) random.nextInt (12));
            for (auto& b : bytes)
                b = (juce::uint8) random.nextInt (256);
            // Bias towards plausible starts so that complete messages occur too.
            if (! bytes.empty() && random.nextBool())
                bytes[0] |= 0x80;
            if (IncomingMidiBytes::formCompleteMessage (bytes.data(), (int) bytes.size()))
                ++complete;
            kit.receive (bytes);
        }
        EXPECT_GT (complete, 0);
        // Every complete sequence is delivered, because the gate is always on, and every other one
        // is counted as malformed.
        EXPECT_EQ (delivered, complete);
        EXPECT_EQ (ports.getNumMalformedLoopbackEvents(), (juce::uint64) (rounds - complete));
    }
    testing::internal::GetCapturedStdout();
}

TEST (PortNoneKit, NoPortsAndEverySendDropped)
{
    NonePortKit kit;
    testing::internal::CaptureStdout();
    {
        MidiPorts ports (kit);
        EXPECT_EQ (ports.getNumConnectedPorts(), 0);
        EXPECT_FALSE (ports.isLoopbackConnected());

        const juce::uint8 note[] = { 0x90, 60, 100 };
        // Every one of the outputs is dropped, because NonePortKit connects nothing.
        for (int p = 0; p < MidiPorts::numOutputPorts; ++p)
            ports.sendToPort (p, note, 3, std::chrono::steady_clock::now());
        EXPECT_EQ (ports.getNumDroppedSends(), (juce::uint64) MidiPorts::numOutputPorts);

        // The kit on its own drops as well.
        kit.send (0, note, 3, std::chrono::steady_clock::now());
        // Its own counter counts the drop, while the MidiPorts counter above counted the sends it
        // could not route.
        EXPECT_EQ (kit.getNumDroppedSends(), 1u);
        // A negative index from addPort means no port was made.
        EXPECT_LT (kit.addPort ("Partivox Port 01"), 0);
        EXPECT_EQ (kit.connect (0, VirtualPortKit::Mode::send, {}), VirtualPortKit::noHandle);
    }
    // Even with no ports, destruction writes all three shutdown lines and nothing else.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Shutting down 1\nShutting down 2\nShutting down 3\n");
}
