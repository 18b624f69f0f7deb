/*
 * Tests the sink that counts what each output port sends, and the port column's lights that read
 * those counts. The first test chains a feedback-watching sink over the counting sink over a stub
 * that records every send and its moment, and checks that every send passes through unchanged and
 * in order while counts are kept only for connected ports. The second joins the matrix editor's
 * port column to the sink through its hooks and sends from other threads. It checks which rows
 * light, that the lights' watch ends with the flash, and that repeated sends keep a light on.
 */
#include "MatrixRig.h"
#include "engine/ActivityCountingSink.h"
#include "engine/FeedbackWatchingSink.h"
#include "remote/RemoteTestSupport.h"

#include <mutex>
#include <thread>
#include <vector>

using namespace partivox::test;

namespace
{
// Stub ports that report a settable number of connected ports and record each send's moment;
// `sent` is atomic and `moments` sits behind a mutex because the second test sends from other
// threads.
struct CountingPorts : OutputPortSink
{
    int getNumConnectedPorts() const override { return connected; }
    void sendToPort (int, const juce::uint8*, int, SteadyTime moment) override
    {
        ++sent;
        const std::lock_guard<std::mutex> guard (lock);
        moments.push_back (moment);
    }

    // Defaults to 32 connected ports; the first test lowers it to 4.
    int connected = 32;
    std::atomic<int> sent{0};
    std::mutex lock;
    std::vector<SteadyTime> moments;
};

// The one three-byte message every send in this file passes.
const juce::uint8 noteOn[] = {0x90, 60, 100};

void sendFromAnotherThread (ActivityCountingSink& sink, int portIndex)
{
    // The thread is joined before returning, so the send and any onActivity call it made on that
    // thread are done; the lights still have to reach the message thread, which is why the test
    // pumps until they change.
    std::thread ([&sink, portIndex] { sink.sendToPort (portIndex, noteOn, 3, std::chrono::steady_clock::now()); }).join();
}
} // namespace

TEST (PortActivity, SinkCountsWhatConnectedPortsSendAndPassesEverythingOnForItsMoment)
{
    CountingPorts ports;
    // With 4 connected, ports 4, 31 and -1 lie outside the connected range.
    ports.connected = 4;
    ActivityCountingSink sink (ports);
    // As the program chains them: the loopback guard's watch over the counting.
    ManualEngineClock clock;
    LoopbackFeedbackGuard guard (clock);
    FeedbackWatchingSink watched (sink, guard);
    EXPECT_EQ (watched.getNumConnectedPorts(), 4);

    // Each message is meant for a moment of its own, which the ports place it by.
    std::vector<SteadyTime> moments;
    // Six sends, port 3 twice, three of them to ports outside the four connected: the stub must
    // still see all six.
    for (int port : {0, 3, 3, 4, 31, -1})
    {
        // Moments 0.25 apart from 1000.0 on the manual clock; the fourth send, for example, goes
        // at 1000.75, so comparing the recorded list checks each moment arrived unchanged and in
        // order.
        moments.push_back (clock.toSteadyTime (1000.0 + 0.25 * (double) moments.size()));
        watched.sendToPort (port, noteOn, 3, moments.back());
    }
    EXPECT_EQ (ports.sent.load(), 6);
    EXPECT_EQ (ports.moments, moments);
    EXPECT_EQ (sink.getSendCount (0), 1u);
    EXPECT_EQ (sink.getSendCount (3), 2u);
    EXPECT_EQ (sink.getSendCount (4), 0u) << "not connected: nothing went out";
    EXPECT_EQ (sink.getSendCount (31), 0u);
}

TEST (PortActivity, LightsFlashForTheRowsOfAPortThatSentAndNothingWatchesOnceTheyAreDark)
{
    MatrixRig rig;
    CountingPorts ports;
    ActivityCountingSink sink (ports);
    auto& column = rig.editor.getPortColumn();
    // These three hooks are the whole link here: the column reads counts and rests the sink
    // through them, and the sink wakes the column through onActivity.
    column.getSendCount = [&sink] (int p) { return sink.getSendCount (p); };
    column.restActivity = [&sink] { sink.rest(); };
    sink.onActivity = [&column] { column.activityStarted(); };
    rig.matrix.setPort (9, 3); // rows 2 and 9 share port 3

    pumpMessages (50);
    EXPECT_FALSE (column.areLightsWatching()) << "nothing looks while nothing is sent";

    // Row 9 should light with row 2 because it was set to the same port; row 3, on another, stays
    // dark.
    sendFromAnotherThread (sink, 2);
    ASSERT_TRUE (pumpUntil ([&] { return column.getRow (2).isLightOn(); }, 1000)) << "the first send wakes the lights";
    EXPECT_TRUE (column.getRow (9).isLightOn());
    EXPECT_FALSE (column.getRow (3).isLightOn());
    EXPECT_TRUE (column.areLightsWatching());
    auto& row = column.getRow (2);
    const auto image = MatrixRig::snapshot (row);
    // A lit light is drawn pure white at the centre of its area, checked on a fresh snapshot of
    // row 2.
    EXPECT_EQ (image.getPixelAt (row.getLightArea().getCentreX(), row.getLightArea().getCentreY()), juce::Colours::white);

    // The flash ends, and with it the watch.
    ASSERT_TRUE (pumpUntil ([&] { return !column.areLightsWatching(); }, 1000));
    // Once the watch has stopped, both rows that shared the port are dark again.
    EXPECT_FALSE (column.getRow (2).isLightOn());
    EXPECT_FALSE (column.getRow (9).isLightOn());

    // The next send wakes it again; sends that follow keep it lit.
    sendFromAnotherThread (sink, 0);
    ASSERT_TRUE (pumpUntil ([&] { return column.getRow (0).isLightOn(); }, 1000));
    // Each further send comes while the flash is still on, and row 0 must still be lit after each
    // pump, so sends during a flash keep it going.
    for (int i = 0; i < 5; ++i)
    {
        sendFromAnotherThread (sink, 0);
        pumpMessages (60);
        EXPECT_TRUE (column.getRow (0).isLightOn()) << "step " << i;
    }
    // After the sends stop the watch still ends by itself.
    ASSERT_TRUE (pumpUntil ([&] { return !column.areLightsWatching(); }, 1000));
    // Detaches the sink from the column before the test's locals go away.
    sink.onActivity = nullptr;
}
