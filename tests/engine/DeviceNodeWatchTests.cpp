/*
 * Checks that a watch on one device node reports each arrival and departure of the node once,
 * including when the whole folder holding it comes or goes. A temporary directory plays the part
 * of the device tree. Each scripted step changes the files, then the test pumps the message loop
 * until the watch's exists() and the change counter agree with the step.
 */
#include "engine/DeviceNodeWatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace partivox::test;

TEST (DeviceNodeWatch, TellsOnceWhenTheNodeComesOrGoesAlsoWithItsFolder)
{
    // A stand-in for /dev: the node's folder is missing at first.
    const juce::TemporaryFile root;
    ASSERT_TRUE (root.getFile().createDirectory());
    const auto folder = root.getFile().getChildFile ("snd");
    const auto node = folder.getChildFile ("seq");

    int changes = 0;
    DeviceNodeWatch watch (node, [&] { ++changes; });
    ASSERT_TRUE (watch.isWatching()) << "the system's file reports (inotify) are missing";
    EXPECT_FALSE (watch.exists());

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool present;
    };
    const Step steps[] = {
        { "the folder comes without the node", [&] { folder.createDirectory(); }, false },
        { "the node comes", [&] { node.create(); }, true },
        { "a neighbour comes", [&] { folder.getChildFile ("timer").create(); }, true },
        { "the node goes", [&] { node.deleteFile(); }, false },
        { "the node comes again", [&] { node.create(); }, true },
        { "the folder goes with it", [&] { folder.deleteRecursively(); }, false },
        { "both come again", [&] { node.create(); }, true },
    };
    int expectedChanges = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Presence before the step decides whether a report is owed: only a step that flips it
        // adds one, so the neighbour file, which leaves the node present, must add none.
        const auto before = watch.exists();
        step.act();
        if (step.present != before)
            ++expectedChanges;
        // Waits up to 2000 ms for the watch to see the step and report it.
        EXPECT_TRUE (pumpUntil ([&] { return watch.exists() == step.present && changes == expectedChanges; }, 2000));
        // After the expected state is reached, a little more pumping gives a duplicate or late
        // second report time to show up, so the next check can catch it.
        pumpMessages (30);
        EXPECT_EQ (changes, expectedChanges);
    }
    root.getFile().deleteRecursively();
}
