/*
 * Stress test for one Repeater used from three threads at once. A queue thread advances the manual
 * clock and runs due scheduler entries. An input thread sends random Note Ons, Note Offs and
 * controllers into row 0. The message thread drives every editor control and the param path for
 * about 1.5 seconds, now and then dropping the editor and replacing the Repeater in slot (0, 0),
 * editor first. The final checks only show that output was produced and the end state is
 * consistent.
 */
#include "PluginRig.h"
#include "plugins/RepeaterEditor.h"

#include <thread>

using namespace partivox::test;

/** Keys arrive on an input thread and the queue runs on its own thread while an open editor
    changes every setting, and now and then the Repeater is replaced, on the message thread.
    Run under ThreadSanitizer (make tsan TSAN_FILTER='Repeater*'). */
TEST (RepeaterStress, KeysWhileTheEditorChangesSettings)
{
    PluginRig rig;
    auto* repeater = &rig.load (0, 0, std::make_unique<RepeaterPattern> (0, 300, rig.timer));
    auto editor = std::make_unique<RepeaterEditor> (*repeater);
    editor->setSize (600, 500);
    // Set once by the message thread after the loop. Both worker threads poll it to know when to
    // end.
    std::atomic<bool> stop { false };

    std::thread queueThread ([&] {
        while (! stop.load())
        {
            // Advances one tick per round and then runs whatever is due, so repetitions fire on
            // this thread while the other two work.
            rig.clock.advance (1);
            rig.scheduler.runDue();
            std::this_thread::yield();
        }
    });

    std::thread inputThread ([&] {
        // The fixed seeds make the random choices repeat from run to run, though the thread
        // interleaving still differs.
        juce::Random random (11);
        while (! stop.load())
        {
            // Notes 48 to 71. Velocities run from 1 to 127, so every Note On has a nonzero
            // velocity.
            const auto note = 48 + random.nextInt (24);
            switch (random.nextInt (4))
            {
                case 0: rig.toRow (0, juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127)))); break;
                case 1: rig.toRow (0, juce::MidiMessage::noteOff (1, note, (juce::uint8) 0)); break;
                case 2: rig.toRow (0, juce::MidiMessage::controllerEvent (1, 1 + random.nextInt (8), random.nextInt (128))); break;
                // About one round in four sends nothing.
                default: std::this_thread::yield(); break;
            }
        }
    });

    juce::Random random (5);
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    // Each round picks its action by i % 10, so all ten kinds come up in turn.
    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
    {
        // Taken fresh each round, because the default case may replace both the Repeater and the
        // editor.
        auto& r = *repeater;
        auto& e = *editor;
        switch (i % 10)
        {
            case 0: e.getPlusButton().triggerClick(); break;
            case 1: e.getMinusButton().triggerClick(); break;
            case 2: r.setNumSteps (1 + random.nextInt (RepeaterPattern::maxSteps)); break;
            case 3: e.getNoteValueButton ((RepeaterSettings::NoteValue) random.nextInt (3)).triggerClick(); break;
            case 4: e.getModifierButton ((RepeaterSettings::Modifier) random.nextInt (3)).triggerClick(); break;
            case 5: e.getStepButton (random.nextInt (e.getNumStepWidgets())).triggerClick(); break;
            case 6: e.getStepSlider (random.nextInt (e.getNumStepWidgets())).setValue (random.nextDouble(), juce::sendNotificationSync); break;
            case 7:
            {
                // Edits the list by position. Index 0 is the tempo, set from 60 to 459. The sixth
                // from the end is the note length, then the two button flags at -4 and -3, and the
                // two controller numbers at -2 and -1, set from 0 to 3. The key-velocity flag at
                // -5 is left alone.
                auto params = r.getParams();
                params[0].second = juce::String (60 + random.nextInt (400));
                params[params.size() - 6].second = juce::String (random.nextDouble());
                params[params.size() - 4].second = random.nextBool() ? "1" : "0";
                params[params.size() - 3].second = random.nextBool() ? "1" : "0";
                params[params.size() - 2].second = juce::String (random.nextInt (4));
                params[params.size() - 1].second = juce::String (random.nextInt (4));
                r.setParams (params);
                break;
            }
            case 8: e.getVelocityByControllerButton().triggerClick(); break;
            default:
                // One default round in twenty replaces the Repeater; the others toggle
                // velocity-by-key.
                if (random.nextInt (20) == 0)
                {
                    // The editor goes before its plugin, as the editor host makes sure.
                    editor.reset();
                    // rig.load replaces slot (0, 0) while the input and queue threads keep sending
                    // to the row and running the queue.
                    repeater = &rig.load (0, 0, std::make_unique<RepeaterPattern> (0, 200 + random.nextInt (300), rig.timer));
                    editor = std::make_unique<RepeaterEditor> (*repeater);
                    editor->setSize (600, 500);
                }
                else
                {
                    e.getVelocityByKeyButton().triggerClick();
                }
                break;
        }
        pumpMessages (1);
    }

    // Both threads are stopped and joined before the checks, so nothing changes state while the
    // results are read.
    stop.store (true);
    inputThread.join();
    queueThread.join();

    EXPECT_FALSE (rig.takePluginOutputs().empty());
    // The current step stays below the step count, despite the numSteps changes made while
    // repetitions ran.
    EXPECT_LT (repeater->getCurrentStep(), repeater->getSettings().numSteps);
    EXPECT_EQ (editor->getNumStepWidgets(), repeater->getSettings().numSteps) << "the editor followed every change";
    // Reset before the rig goes, so the editor is destroyed before its plugin.
    editor.reset();
}
