/*
 * Checks the on-load trigger plugin from end to end. Rows are written as named parameters and
 * applied with setParams, and the MIDI the plugin sends is read back from a PluginRig with timed
 * ticks. In a rig the plugin sits in a slot, so applying parameters fires each enabled row at once
 * and queues its later Note Off and All Notes Off on the rig's timer. A trigger built on its own
 * queue outside any slot only stores the settings. Other cases cover the positional parameter
 * layout, switching rows between Note and controller mode, note naming, and removal while ends are
 * still due.
 */
#include "PluginRig.h"
#include "plugins/OnLoadRowEditor.h"
#include "plugins/OnLoadTrigger.h"

using namespace partivox::test;

namespace
{
// One trigger row as the cases write it. Note and value are box indices, not MIDI numbers: the
// cases show note index 48 firing note 60 and value index 99 firing velocity 100.
struct Row
{
    Row (bool e = false, bool c = false, int n = 0, int v = 0, juce::String nm = {})
        : enabled (e), controller (c), note (n), value (v), name (std::move (nm))
    {
    }

    bool enabled, controller;
    int note, value;
    juce::String name;
};

// Writes five parameters per row, in the order State, NameCcBoxSel, NoteBoxSel, VeloBoxSel, Name,
// each prefixed "Row_<i>_". getParams returns this same layout, so its result can be compared with
// this one directly.
ParamList paramsFor (const std::vector<Row>& rows)
{
    ParamList p;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto prefix = "Row_" + juce::String ((int) i) + "_";
        p.emplace_back (prefix + "State", rows[i].enabled ? "1" : "0");
        p.emplace_back (prefix + "NameCcBoxSel", rows[i].controller ? "1" : "0");
        p.emplace_back (prefix + "NoteBoxSel", juce::String (rows[i].note));
        p.emplace_back (prefix + "VeloBoxSel", juce::String (rows[i].value));
        p.emplace_back (prefix + "Name", rows[i].name);
    }
    return p;
}

// One message, timed from the moment the parameters were applied. Equality compares both tick and
// bytes, so a mismatch in either shows up in the vector comparison.
struct Sent
{
    int64_t tick;
    std::vector<juce::uint8> bytes;
    bool operator== (const Sent& o) const { return tick == o.tick && bytes == o.bytes; }
};

// Lets gtest print a Sent in failure messages as "@tick:" followed by the bytes in decimal.
std::ostream& operator<< (std::ostream& os, const Sent& s)
{
    os << "@" << s.tick << ":";
    for (auto b : s.bytes)
        os << " " << (int) b;
    return os;
}

// Loads a trigger into row 0, slot 0, and returns what it sends within ms ticks after the rows are
// applied. The default of 40 covers the All Notes Off, which comes 30 ticks after firing.
std::vector<Sent> firedAfter (PluginRig& rig, const std::vector<Row>& rows, int ms = 40)
{
    auto& plugin = rig.load (0, 0, std::make_unique<OnLoadTrigger> (0, rig.timer));
    rig.advance (100); // so the ticks below are not all near zero
    // Drops whatever was sent while the default, all-disabled rows were loaded, so only output
    // caused by setParams is counted.
    rig.takePluginOutputs();
    plugin.setParams (paramsFor (rows));
    rig.advance (ms);

    std::vector<Sent> sent;
    for (const auto& o : rig.takePluginOutputs())
        sent.push_back ({ o.tick - 100, o.bytes });
    return sent;
}

/** An OnLoad on a queue of its own, outside any slot. */
struct LoneOnLoad
{
    // Without a PluginRig there is no slot, so setParams here fires nothing. The queue exists only
    // because the trigger's constructor needs one.
    ManualEngineClock clock;
    TickScheduler scheduler { clock, false };
    DelayedMessageQueue timer { scheduler };
    OnLoadTrigger plugin { 0, timer };
};
} // namespace

TEST (OnLoad, FiresItsRowsWhenApplied)
{
    struct Case
    {
        const char* name;
        std::vector<Row> rows;
        std::vector<Sent> expected;
    };
    // Worked examples: note index 48 with value 99 gives Note On 60 at velocity 100, then Note Off
    // at 10 and All Notes Off at 30. Controller index 31 with value 126 gives controller 32 with
    // value 127 and no Note Off. There is one All Notes Off per firing row, so two rows give two.
    // A value of -1, note index 97 or a disabled row fires nothing.
    const Case cases[] = {
        { "note C3 with velocity 100",
          { { true, false, 48, 99 } },
          { { 0, { 0x90, 60, 100 } }, { 10, { 0x80, 60, 127 } }, { 30, { 0xb0, 123, 0 } } } },
        { "controller 32 with value 127",
          { {}, { true, true, 31, 126 } },
          { { 0, { 0xb0, 32, 127 } }, { 30, { 0xb0, 123, 0 } } } },
        { "two rows, two All Notes Off",
          { { true, true, 0, 0 }, { true, false, 0, 0 } },
          { { 0, { 0xb0, 1, 1 } }, { 0, { 0x90, 12, 1 } }, { 10, { 0x80, 12, 127 } }, { 30, { 0xb0, 123, 0 } }, { 30, { 0xb0, 123, 0 } } } },
        { "enabled without a value", { { true, false, 48, -1 } }, {} },
        { "note index beyond the list", { { true, false, 97, 5 } }, {} },
        { "disabled", { { false, false, 48, 99 } }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig per case, so nothing queued in one case can reach the next.
        PluginRig rig;
        EXPECT_EQ (firedAfter (rig, c.rows), c.expected);
    }
}

TEST (OnLoad, FiresNothingOutsideASlot)
{
    LoneOnLoad lone;
    auto& plugin = lone.plugin;
    plugin.setParams (paramsFor ({ { true, false, 48, 99 } }));
    // Nothing was queued, yet the row is stored as enabled: outside a slot the settings apply but
    // the row does not fire.
    EXPECT_EQ (lone.timer.getNumQueued(), 0);
    EXPECT_TRUE (plugin.getSettings().rows[0].enabled);
}

TEST (OnLoad, ParamsRoundTripByPosition)
{
    LoneOnLoad lone;
    auto& plugin = lone.plugin;

    const std::vector<Row> rows { { true, false, 48, 99, "Legato" }, {}, {}, { true, true, -1, 3, "x" } };
    plugin.setParams (paramsFor (rows));

    const auto& row3 = plugin.getSettings().rows[3];
    EXPECT_EQ (row3.noteIndex, -1) << "index -1 loads with no note";
    EXPECT_EQ (row3.getFiringNoteIndex(), -1);
    EXPECT_TRUE (row3.controllerMode);
    EXPECT_EQ (plugin.getSettings().rows[0].getFiringNoteIndex(), 48);
    EXPECT_EQ (plugin.getSettings().rows[0].name, "Legato");

    // getParams writes eight rows, so the four rows not given come back as defaults. Eight rows of
    // five parameters gives the 40 entries checked next.
    auto expected = paramsFor ({ rows[0], rows[1], rows[2], rows[3], {}, {}, {}, {} });
    EXPECT_EQ (plugin.getParams(), expected);
    EXPECT_EQ (expected.size(), 40u);
    EXPECT_EQ (expected[2].first, "Row_0_NoteBoxSel");

    // A value index outside 1..127 reads as none; a note index is kept as it is.
    plugin.setParams (paramsFor ({ { true, false, 300, 127 } }));
    // Value 127 is stored as -1 and written back as "-1", while note index 300 comes back as "300"
    // unchanged.
    EXPECT_EQ (plugin.getSettings().rows[0].valueIndex, -1);
    EXPECT_EQ (plugin.getParams()[2].second, "300");
    EXPECT_EQ (plugin.getParams()[3].second, "-1");
}

TEST (OnLoad, SwitchingToControllerKeepsTheIndex)
{
    PluginRig rig;
    auto& plugin = rig.load (0, 0, std::make_unique<OnLoadTrigger> (0, rig.timer));
    plugin.setParams (paramsFor ({ { true, false, 48, 99 } }));
    rig.advance (50);
    rig.takePluginOutputs();

    // The note index survives the switch. In controller mode, index 48 fires controller 49, and
    // value index 99 still fires 100.
    plugin.setRowControllerMode (0, true);
    EXPECT_EQ (plugin.getSettings().rows[0].noteIndex, 48);
    // Fires the rows again at once, without a new setParams.
    plugin.firePresetLoadMessages();
    auto out = rig.takePluginOutputs();
    ASSERT_FALSE (out.empty());
    EXPECT_EQ (out.front().bytes, (std::vector<juce::uint8> { 0xb0, 49, 100 })) << "note C3 (index 48) becomes controller 49";

    // An index beyond the notes' list fires nothing in Note mode, and is kept for CC mode.
    plugin.setRowNoteIndex (0, 100);
    plugin.setRowControllerMode (0, false);
    EXPECT_EQ (plugin.getSettings().rows[0].getFiringNoteIndex(), -1);
    plugin.setRowControllerMode (0, true);
    EXPECT_EQ (plugin.getSettings().rows[0].getFiringNoteIndex(), 100);
    // Advances past the ends that the firing above queued.
    rig.advance (50);
}

TEST (OnLoad, NoteNames)
{
    // Note names mix sharps and flats: 61 is C#3 but 70 is Bb3. The octave is note / 12 − 2, so 60
    // gives C3, 12 gives C-1 and 108 gives C7.
    const std::pair<int, const char*> cases[] = { { 12, "C-1" }, { 60, "C3" }, { 70, "Bb3" }, { 71, "B3" }, { 61, "C#3" }, { 108, "C7" } };
    for (const auto& [note, name] : cases)
        EXPECT_EQ (OnLoadRowEditor::noteName (note), name);
}

TEST (OnLoad, RemovedBeforeItsEndsAreDueSendsThemAtOnce)
{
    PluginRig rig;
    auto& plugin = rig.load (0, 0, std::make_unique<OnLoadTrigger> (0, rig.timer));
    plugin.setParams (paramsFor ({ { true, false, 48, 99 } }));
    rig.advance (12); // the Note Off has gone, All Notes Off is still to come
    // Loading nullptr into the same slot removes the trigger. The All Notes Off still due at tick
    // 30 is sent at that moment rather than dropped.
    PluginInstaller::load (rig.matrix, 0, 0, nullptr);

    std::vector<std::vector<juce::uint8>> bytes;
    for (const auto& o : rig.takePluginOutputs())
        bytes.push_back (o.bytes);
    EXPECT_EQ (bytes, (std::vector<std::vector<juce::uint8>> { { 0x90, 60, 100 }, { 0x80, 60, 127 }, { 0xb0, 123, 0 } }));

    // After the removal nothing more is sent, so the pending end was not also left waiting on the
    // timer.
    rig.advance (50);
    EXPECT_TRUE (rig.takePluginOutputs().empty());
}
