/*
 * Stress test for the live engine, whose scheduler runs on its own thread. Two player threads push
 * random notes, controllers and pitch bends into the processor. Meanwhile the test's thread keeps
 * changing the voice count, cells, stages, plugin slots, bypass and silencing, and pumps the
 * message loop between changes. The run lasts 1.5 seconds and finishes with a silence. The only
 * assertion is that something reached the outputs; the rest of the test is the concurrent traffic
 * itself.
 */
#include "EngineFixture.h"

#include <thread>

using namespace partivox::test;

namespace
{
/** A plugin that transposes by a fixed amount; enough to exercise slot replacement. */
class ShiftPlugin : public RowPlugin
{
public:
    ShiftPlugin (int row, int semitones) : RowPlugin ("Transpose", row), shift (semitones) {}
    ParamList getParams() const override { return {}; }
    void setParams (const ParamList&) override {}
    bool processMessage (juce::MidiMessage& m) override
    {
        // Only note messages are moved. The & 0x7f wraps the number into 0..127, so note 120
        // shifted by 12 gives 132, which becomes 4.
        if (m.isNoteOnOrOff())
            m.setNoteNumber ((m.getNoteNumber() + shift) & 0x7f);
        return true;
    }

private:
    const int shift;
};

} // namespace

TEST (EngineStress, NotesFromTwoThreadsWhileTheMessageThreadChangesEverything)
{
    LiveEngineRig engine;
    engine.settings.set (SettingsModel::Value::noteTiming, 0.2);
    engine.settings.set (SettingsModel::Value::ccTiming, 0.2);
    engine.settings.set (SettingsModel::Value::waitTime, 10);
    // Rows 0..15 go to voice columns r % 8, so every voice column holds two rows.
    for (int r = 0; r < 16; ++r)
        engine.matrix.setCell (r, r % 8, true, false);

    std::atomic<bool> running { true };
    auto player = [&] (int seed) {
        juce::Random random (seed);
        while (running.load())
        {
            // Notes range from 30 to 89. The pitch wheel below then gets values from 3000 to 8900,
            // inside the 14-bit range of 0 to 16383.
            const auto note = 30 + random.nextInt (60);
            switch (random.nextInt (4))
            {
                case 0: engine.processor.processIncomingMidiMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90)); break;
                case 1: engine.processor.processIncomingMidiMessage (juce::MidiMessage::noteOff (1, note)); break;
                case 2: engine.processor.processIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 7, note)); break;
                default: engine.processor.processIncomingMidiMessage (juce::MidiMessage::pitchWheel (1, note * 100)); break;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    };

    std::thread a (player, 1), b (player, 2);

    juce::Random random (3);
    const auto until = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < until)
    {
        switch (random.nextInt (7))
        {
            case 0: engine.matrix.setNumActiveVoices (1 + random.nextInt (8)); break;
            case 1: engine.matrix.setCell (random.nextInt (32), random.nextInt (8), random.nextBool(), true); break;
            case 2: engine.processor.getMonoStage().reset(); engine.processor.getPolyStage().reset(); break;
            case 3: engine.processor.sendAllNotesOff(); break;
            // Replaces a slot's plugin while the players may be sending through that row.
            case 4: engine.matrix.getPluginSlot (random.nextInt (16), random.nextInt (3)).set (std::make_unique<ShiftPlugin> (0, 12)); break;
            case 5: engine.switches.setBypass (random.nextBool(), false); break;
            default: engine.matrix.clear(); break;
        }
        pumpMessages (2);
    }

    // The players are stopped and joined before the final silence, so no note from them can follow
    // it.
    running = false;
    a.join();
    b.join();
    engine.processor.sendAllNotesOff();
    EXPECT_FALSE (engine.outputs.take().empty());
}
