#include "EngineFixture.h"

using namespace partivox::test;

namespace
{
/** A step of a played sequence: a positive number presses that note, a negative one releases it. */
std::vector<std::string> play (const std::vector<int>& steps, bool resetAfterFirst = false)
{
    EngineRig rig;
    rig.route (0, 0);
    std::vector<std::string> heard;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto s = steps[i];
        rig.send (s > 0 ? juce::MidiMessage::noteOn (1, s, (juce::uint8) (s + 1)) : juce::MidiMessage::noteOff (1, -s));
        rig.advance (40);
        if (resetAfterFirst && i == 0)
            rig.processor.getMonoStage().reset();
        for (auto& sent : rig.outputs.take())
        {
            const auto m = sent.message();
            heard.push_back ((m.isNoteOn() ? "on " : "off ") + std::to_string (m.getNoteNumber())
                             + (m.isNoteOn() ? "/" + std::to_string (m.getVelocity()) : ""));
        }
    }
    return heard;
}
} // namespace

TEST (MonoMode, FollowsTheLine)
{
    struct Case
    {
        const char* name;
        std::vector<int> steps;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        // The new note leaves at once; the old one's note-off after the analysis time (legato).
        { "nearest waiting note takes over", { 60, 64, 67, -60 }, { "on 60/61", "on 64/65", "off 60" } },
        { "equal distance: the higher wins", { 60, 58, 62, -60 }, { "on 60/61", "on 62/63", "off 60" } },
        { "released waiting note is forgotten", { 60, 64, -64, -60 }, { "on 60/61", "off 60" } },
        { "twice-waiting note goes with one note-off", { 60, 64, 64, -64, -60 }, { "on 60/61", "off 60" } },
        { "chain of hand-overs", { 60, 62, 70, -60, -62 }, { "on 60/61", "on 62/63", "off 60", "on 70/71", "off 62" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (play (c.steps), c.heard);
    }
}

TEST (MonoMode, AfterResetTheOldNotesOffIsIgnored)
{
    EXPECT_EQ (play ({ 60, -60, 64 }, true), (std::vector<std::string> { "on 60/61", "on 64/65" }));
}

TEST (MonoMode, HandOverSendsNoteOffThenNoteOnOnTheSameTick)
{
    EngineRig rig;
    rig.route (0, 0);
    rig.route (1, 0);
    rig.settings.set (SettingsModel::Value::waitTime, 10);
    rig.send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    rig.send (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80));
    rig.advance (20);
    rig.outputs.take();
    rig.send (juce::MidiMessage::noteOff (1, 60));
    rig.advance (40);
    const auto sent = rig.outputs.take();
    // The first row: the new note at once, the old note's off after the analysis time.
    // The second row: both 5 ms later than its note-on, which kept the note's length.
    std::vector<std::tuple<int, int64_t, bool, int>> heard;
    for (auto& s : sent)
        heard.emplace_back (s.port, s.tick, s.message().isNoteOn(), s.message().getNoteNumber());
    std::sort (heard.begin(), heard.end());
    const std::vector<std::tuple<int, int64_t, bool, int>> expected { { 0, 21, true, 67 }, { 0, 31, false, 60 }, { 1, 25, true, 67 }, { 1, 35, false, 60 } };
    EXPECT_EQ (heard, expected);
    EXPECT_EQ (rig.processor.getMonoStage().getCurrentNote(), 67);
}
