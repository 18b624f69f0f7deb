/*
 * Checks how a row passes incoming MIDI through its chain of plugin slots before it reaches the
 * row's output port. Messages sent to a row go to the plugin in each loaded slot, in slot order. A
 * plugin that returns false from processMessage ends the chain, and messages a plugin creates
 * itself skip every slot. All Notes Off bypasses the plugins entirely, while other controllers go
 * through them.
 */
#include "PluginRig.h"
#include "plugins/RepeaterPattern.h"
#include "plugins/Transposer.h"

using namespace partivox::test;

namespace
{
/** Records what it is shown and passes or swallows everything. */
class RecordingPlugin : public RowPlugin
{
public:
    RecordingPlugin (int row, bool passes) : RowPlugin ("Recorder", row), pass (passes) {}
    ParamList getParams() const override { return {}; }
    void setParams (const ParamList&) override {}
    bool processMessage (juce::MidiMessage& m) override
    {
        // Every message shown is kept as raw bytes in arrival order, including the ones that are
        // then swallowed.
        seen.push_back (bytesOf (m));
        return pass;
    }

    // The return value of processMessage: false swallows the message, so later slots and the port
    // never see it.
    const bool pass;
    std::vector<std::vector<juce::uint8>> seen;
};

// Keeps only the bytes sent on the given port index, in send order.
std::vector<std::vector<juce::uint8>> bytesAtPort (const std::vector<SentMessage>& sent, int port)
{
    std::vector<std::vector<juce::uint8>> result;
    for (const auto& s : sent)
        if (s.port == port)
            result.push_back (s.bytes);
    return result;
}

constexpr int row = 3; // port index 3 (port number row + 1)

// Builds a Transposer for the row and sets its shift through its one named parameter, the same
// path a preset takes.
std::unique_ptr<Transposer> transposerBy (int semitones)
{
    auto t = std::make_unique<Transposer> (row);
    ParamList params { { "CurrentTransposition", juce::String (semitones) } };
    t->setParams (params);
    return t;
}
} // namespace

TEST (PluginChain, RowWithoutPluginsSendsEverythingUnchanged)
{
    PluginRig rig;
    const juce::MidiMessage messages[] = { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90),
                                           juce::MidiMessage::controllerEvent (1, 7, 99),
                                           juce::MidiMessage::pitchWheel (1, 1234) };
    // With no plugin loaded, the three messages go out in order and unchanged. Advancing 2 ticks
    // lets them reach the outputs.
    for (const auto& m : messages)
        rig.toRow (row, m);
    rig.advance (2);

    const auto sent = bytesAtPort (rig.outputs.take(), row);
    ASSERT_EQ (sent.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (sent[i], bytesOf (messages[i]));
}

TEST (PluginChain, TransposerThenRepeaterRepeatsTransposedNotes)
{
    struct Case
    {
        const char* name;
        bool transposerFirst;
        int expectedNote;
    };
    // A plugin's own messages skip every slot, so a Transposer after the Repeater never sees them.
    for (const auto& c : { Case { "transposer first", true, 72 }, Case { "repeater first", false, 60 } })
    {
        SCOPED_TRACE (c.name);
        PluginRig rig;
        // The Transposer goes in slot 0 or 1 and the Repeater, at 120 BPM, goes in the other, so
        // the two cases differ only in order.
        rig.load (row, c.transposerFirst ? 0 : 1, transposerBy (12));
        rig.load (row, c.transposerFirst ? 1 : 0, std::make_unique<RepeaterPattern> (row, 120, rig.timer));

        rig.toRow (row, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        rig.advance (1200);

        const auto out = rig.takePluginOutputs();
        // At 120 BPM the repeats come 500 ticks apart. With the Transposer first, every note is 60
        // + 12 = 72. With the Repeater first, its repeats skip the Transposer and stay at 60.
        ASSERT_EQ (ticksOf (out, &PluginOutput::isNoteOn), (std::vector<int64_t> { 1, 501, 1001 }));
        for (const auto& o : out)
            EXPECT_EQ (o.bytes[1], c.expectedNote);
        for (const auto& bytes : bytesAtPort (rig.outputs.take(), row))
            EXPECT_EQ (bytes[1], c.expectedNote);
    }
}

TEST (PluginChain, SwallowingPluginStopsTheChain)
{
    PluginRig rig;
    rig.load (row, 0, std::make_unique<RecordingPlugin> (row, false));
    // The plugin in slot 0 swallows everything, so the recorder in slot 1 never sees the note and
    // nothing reaches the port.
    auto& later = rig.load (row, 1, std::make_unique<RecordingPlugin> (row, true));

    rig.toRow (row, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.advance (2);

    EXPECT_TRUE (later.seen.empty());
    EXPECT_TRUE (rig.outputs.take().empty());
}

TEST (PluginChain, AllNotesOffIsNeverShownToAPlugin)
{
    PluginRig rig;
    auto& first = rig.load (row, 0, std::make_unique<RecordingPlugin> (row, false));
    // Loaded into slot 2 with slot 1 left empty, so the chain also has to pass over an empty slot.
    auto& second = rig.load (row, 2, std::make_unique<RecordingPlugin> (row, true));

    const auto allNotesOff = juce::MidiMessage::allNotesOff (1);
    rig.toRow (row, allNotesOff);
    rig.advance (2);

    EXPECT_TRUE (first.seen.empty());
    EXPECT_TRUE (second.seen.empty());
    // All Notes Off goes straight to the port, even though the first plugin would swallow anything
    // it was shown.
    EXPECT_EQ (bytesAtPort (rig.outputs.take(), row), (std::vector<std::vector<juce::uint8>> { bytesOf (allNotesOff) }));

    // Any other controller reaches the plugins (and here is swallowed by the first).
    rig.toRow (row, juce::MidiMessage::controllerEvent (1, 122, 0));
    rig.advance (2);
    EXPECT_EQ (first.seen.size(), 1u);
    EXPECT_TRUE (rig.outputs.take().empty());
}
