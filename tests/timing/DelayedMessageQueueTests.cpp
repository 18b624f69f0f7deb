#include "timing/DelayedMessageQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace
{
struct QueueRig
{
    QueueRig() : scheduler (clock, false), timer (scheduler)
    {
        timer.addUser (owner, [this] (juce::MidiMessage& m, int arg) {
            received.push_back ({ clock.nowTick(), m.getNoteNumber(), arg, timer.getDeliveryTime() });
            if (onReceive)
                onReceive (m, arg);
        });
    }

    ~QueueRig() { timer.removeUser (owner); }

    void advance (int ms)
    {
        for (int i = 0; i < ms; ++i)
        {
            clock.advance (1);
            scheduler.runDue();
        }
    }

    struct Received
    {
        int64_t tick;
        int note;
        int argument;
        double time; // the moment it is meant for
    };

    ManualEngineClock clock;
    TickScheduler scheduler;
    DelayedMessageQueue timer;
    QueueOwner owner;
    std::vector<Received> received;
    std::function<void (juce::MidiMessage&, int)> onReceive;
};

juce::MidiMessage note (int n, bool on = true) { return on ? juce::MidiMessage::noteOn (1, n, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, n); }
/** The messages received, in order: the tick each left at and the moment it was meant for. */
void expectTicksAndMoments (const QueueRig& rig, const std::vector<std::pair<int64_t, double>>& expected)
{
    ASSERT_EQ (rig.received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (rig.received[i].tick, expected[i].first) << i;
        EXPECT_DOUBLE_EQ (rig.received[i].time, expected[i].second) << i;
    }
}
} // namespace

TEST (DelayedMessageQueue, DelayGoesOutOnItsTick)
{
    struct Case
    {
        int delay;
        int64_t expectedTick;
    };
    // 0 and 1 mean the next tick; d means the d-th tick. -1 with no note-on queued is the next tick.
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 7, 7 }, { 250, 250 }, { -1, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        QueueRig rig;
        rig.clock.set (1000);
        rig.timer.addMessage (note (60), 5, c.delay, rig.owner);
        rig.advance (300);
        ASSERT_EQ (rig.received.size(), 1u);
        EXPECT_EQ (rig.received[0].tick, 1000 + c.expectedTick);
        EXPECT_EQ (rig.received[0].argument, 5);
    }
}

TEST (DelayedMessageQueue, SameTickLeavesInQueueOrder)
{
    QueueRig rig;
    rig.timer.addMessage (note (1), 0, 3, rig.owner);
    rig.timer.addMessage (note (2), 0, 1, rig.owner);
    rig.timer.addMessage (note (3), 0, 3, rig.owner);
    rig.timer.addMessage (note (4), 0, 0, rig.owner);
    rig.advance (5);

    std::vector<int> notes;
    for (auto& r : rig.received)
        notes.push_back (r.note);
    EXPECT_EQ (notes, (std::vector<int> { 2, 4, 1, 3 }));
    EXPECT_EQ (rig.received[2].tick, 3);
}

TEST (DelayedMessageQueue, MessageQueuedFromCallbackGoesOutInSamePassForDelayZeroOrOne)
{
    for (int delay : { 0, 1, 2, 5 })
    {
        SCOPED_TRACE (delay);
        QueueRig rig;
        rig.onReceive = [&] (juce::MidiMessage& m, int) {
            if (m.getNoteNumber() == 60)
                rig.timer.addMessage (note (61), 0, delay, rig.owner);
        };
        rig.timer.addMessage (note (60), 0, 4, rig.owner);
        rig.advance (20);
        ASSERT_EQ (rig.received.size(), 2u);
        EXPECT_EQ (rig.received[0].tick, 4);
        EXPECT_EQ (rig.received[1].tick, 4 + std::max (delay, 1) - 1);
    }
}

TEST (DelayedMessageQueue, DelayMinusOneJoinsFirstQueuedNoteOn)
{
    QueueRig rig;
    rig.timer.addMessage (note (50, false), 0, 30, rig.owner); // a note-off does not count
    rig.timer.addMessage (note (60), 0, 12, rig.owner);
    rig.timer.addMessage (note (70), 0, 40, rig.owner);
    rig.advance (3);
    rig.timer.addMessage (juce::MidiMessage::controllerEvent (1, 7, 3), 0, -1, rig.owner);
    rig.advance (50);

    ASSERT_EQ (rig.received.size(), 4u);
    EXPECT_EQ (rig.received[0].tick, 12);
    EXPECT_EQ (rig.received[1].tick, 12); // the controller leaves with note 60
}

TEST (DelayedMessageQueue, AMessageIsMeantForItsTickOrItsEventsMomentPlusItsDelay)
{
    struct Case
    {
        const char* label;
        std::optional<double> eventMs; // the moment of the event being handled, if any
        int delay;
        int64_t tick;
        double time;
    };
    const Case cases[] = {
        { "no event: its tick", std::nullopt, 0, 1001, 1001.0 },
        { "no event, delayed: its tick", std::nullopt, 7, 1007, 1007.0 },
        { "an event in this tick: its moment and one tick", 1000.4, 0, 1001, 1001.4 },
        { "an event in this tick, delayed", 1000.4, 7, 1007, 1007.4 },
        { "an event at a later frame of a long cycle", 1004.25, 1, 1001, 1005.25 },
        { "an event just before this tick: still its moment and one tick", 999.4, 0, 1001, 1000.4 },
        { "an event ticks ago: one tick before its tick, never earlier", 997.0, 0, 1001, 1000.0 },
        { "an event ticks ago, delayed", 997.0, 7, 1007, 1006.0 },
        { "a moment seconds ago is no moment of this clock", 998.0 - 2000.0, 0, 1001, 1001.0 },
        { "nor is one seconds ahead", 1000.0 + 2000.0, 0, 1001, 1001.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        QueueRig rig;
        rig.clock.set (1000);
        if (c.eventMs.has_value())
        {
            const DelayedMessageQueue::EventTimeScope event (rig.clock.toSteadyTime (*c.eventMs));
            rig.timer.addMessage (note (60), 0, c.delay, rig.owner);
        }
        else
        {
            rig.timer.addMessage (note (60), 0, c.delay, rig.owner);
        }
        rig.advance (10);
        ASSERT_EQ (rig.received.size(), 1u);
        EXPECT_EQ (rig.received[0].tick, c.tick);
        EXPECT_DOUBLE_EQ (rig.received[0].time, c.time);
    }
}

TEST (DelayedMessageQueue, MessagesQueuedOnTheirWayKeepTheirEventsOffset)
{
    QueueRig rig;
    rig.clock.set (1000);
    rig.onReceive = [&] (juce::MidiMessage& m, int) {
        if (m.getNoteNumber() == 60)
        {
            rig.timer.addMessage (note (61), 0, 0, rig.owner); // the same pass
            rig.timer.addMessage (note (62), 0, 3, rig.owner); // two ticks on
        }
    };
    {
        const DelayedMessageQueue::EventTimeScope event (rig.clock.toSteadyTime (1000.4));
        rig.timer.addMessage (note (60), 0, 4, rig.owner);
    }
    rig.timer.addMessage (juce::MidiMessage::controllerEvent (1, 7, 3), 0, -1, rig.owner); // joins note 60
    rig.advance (10);

    expectTicksAndMoments (rig, { { 1004, 1004.4 }, { 1004, 1004.4 }, { 1004, 1004.4 }, { 1006, 1006.4 } });

    // A pass that runs a tick late sends what was due with its own moment, and what it
    // queues leaves a tick later, as its delay counts from the pass, but is meant for the
    // moment it would have had: the chain keeps its spacing at the ports.
    rig.received.clear();
    {
        const DelayedMessageQueue::EventTimeScope event (rig.clock.toSteadyTime (1010.4));
        rig.timer.addMessage (note (60), 0, 2, rig.owner);
    }
    rig.clock.set (1013);
    rig.scheduler.runDue();
    rig.advance (5);
    expectTicksAndMoments (rig, { { 1013, 1012.4 }, { 1013, 1012.4 }, { 1015, 1014.4 } });

    // A pass later still: what it queues is meant for one tick before its own at the
    // earliest, or it would reach the ports too late for its frame.
    rig.received.clear();
    rig.timer.addMessage (note (60), 0, 2, rig.owner); // no event: meant for its tick, 1020
    rig.clock.set (1030);
    rig.scheduler.runDue();
    rig.advance (5);
    expectTicksAndMoments (rig, { { 1030, 1020.0 }, { 1030, 1029.0 }, { 1032, 1031.0 } });
}

TEST (DelayedMessageQueue, UnknownOwnerIsReportedAndDropped)
{
    QueueRig rig;
    QueueOwner gone;
    rig.timer.addMessage (note (60), 0, 2, gone);
    testing::internal::CaptureStdout();
    rig.advance (3);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Callback not found error... \n");
    EXPECT_TRUE (rig.received.empty());
    EXPECT_EQ (rig.timer.getNumQueued(), 0);
}

// An owner that has been delivered to before and is then removed (between passes, or by
// its own callback inside one) gets nothing more; its later messages are reported.
TEST (DelayedMessageQueue, OwnerRemovedAfterDeliveriesGetsNoMore)
{
    for (bool removedByItself : { false, true })
    {
        SCOPED_TRACE (removedByItself);
        QueueRig rig;
        QueueOwner other;
        int calls = 0;
        rig.timer.addUser (other, [&] (juce::MidiMessage&, int) {
            ++calls;
            if (removedByItself)
                rig.timer.removeUser (other);
        });
        for (int tick : { 1, 1, 2 })
            rig.timer.addMessage (note (60), 0, tick, other);
        rig.timer.addMessage (note (61), 0, 2, rig.owner);

        testing::internal::CaptureStdout();
        rig.advance (1);
        if (! removedByItself)
            rig.timer.removeUser (other);
        rig.advance (1);
        const auto printed = testing::internal::GetCapturedStdout();

        // Both messages of tick 1 reach it, unless the first one's callback removed it.
        EXPECT_EQ (calls, removedByItself ? 1 : 2);
        const auto reports = removedByItself ? "Callback not found error... \nCallback not found error... \n"
                                             : "Callback not found error... \n";
        EXPECT_EQ (printed, reports);
        ASSERT_EQ (rig.received.size(), 1u); // the registered owner still gets its message
        EXPECT_EQ (rig.received[0].note, 61);
    }
}

TEST (DelayedMessageQueue, DiscardedMessagesNeverArriveAndTheOthersStay)
{
    // From outside a pass and from a callback in the middle of one, where the queue is
    // being compacted: the owner's messages of this tick still to come and of later ticks go.
    for (bool fromACallback : { false, true })
    {
        SCOPED_TRACE (fromACallback);
        QueueRig rig;
        QueueOwner other;
        std::vector<int> otherGot;
        rig.timer.addUser (other, [&] (juce::MidiMessage& m, int) { otherGot.push_back (m.getNoteNumber()); });
        rig.onReceive = [&] (juce::MidiMessage& m, int) {
            if (fromACallback && m.getNoteNumber() == 61)
                rig.timer.discardQueued (other);
        };
        rig.timer.addMessage (note (60), 0, 1, other);
        rig.timer.addMessage (note (61), 0, 1, rig.owner);
        rig.timer.addMessage (note (62), 0, 1, other);
        rig.timer.addMessage (note (63), 0, 5, other);
        rig.timer.addMessage (note (64), 0, 5, rig.owner);
        rig.advance (1);
        if (! fromACallback)
            rig.timer.discardQueued (other);

        testing::internal::CaptureStdout();
        rig.advance (10);
        EXPECT_EQ (testing::internal::GetCapturedStdout(), "") << "a discarded message is no unknown owner's";
        const std::vector<int> expected = fromACallback ? std::vector<int> { 60 } : std::vector<int> { 60, 62 };
        EXPECT_EQ (otherGot, expected);
        std::vector<int> ownGot;
        for (const auto& r : rig.received)
            ownGot.push_back (r.note);
        EXPECT_EQ (ownGot, (std::vector<int> { 61, 64 }));
        EXPECT_EQ (rig.timer.getNumQueued(), 0);
        rig.timer.removeUser (other);
    }
}

// A batch keeps its order and the tick rules of single messages, outside and inside a pass.
TEST (DelayedMessageQueue, BatchLeavesLikeSingleMessages)
{
    QueueRig rig;
    const std::vector<DelayedMessageQueue::Pending> batch { { note (1), 0, 3 }, { note (2), 0, 0 }, { note (3), 0, 3 }, { note (4), 0, 1 } };
    rig.onReceive = [&] (juce::MidiMessage& m, int) {
        if (m.getNoteNumber() == 3)
            rig.timer.addMessages ({ { note (5), 0, 1 }, { note (6), 0, 2 } }, rig.owner);
    };
    rig.timer.addMessages (batch, rig.owner);
    rig.advance (6);

    std::vector<std::pair<int, int64_t>> left;
    for (auto& r : rig.received)
        left.push_back ({ r.note, r.tick });
    const std::vector<std::pair<int, int64_t>> expected { { 2, 1 }, { 4, 1 }, { 1, 3 }, { 3, 3 }, { 5, 3 }, { 6, 4 } };
    EXPECT_EQ (left, expected);
}

TEST (DelayedMessageQueue, DuplicateIdGetsAFreshOne)
{
    QueueRig rig;
    QueueOwner other;
    other.queueOwnerId = rig.owner.queueOwnerId;
    int calls = 0;
    rig.timer.addUser (other, [&] (juce::MidiMessage&, int) { ++calls; });
    EXPECT_NE (other.queueOwnerId, rig.owner.queueOwnerId);

    rig.timer.addMessage (note (60), 0, 1, other);
    rig.advance (1);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (rig.received.empty());
    rig.timer.removeUser (other);
}

TEST (DelayedMessageQueue, NothingDueMeansNoWakeUp)
{
    QueueRig rig;
    EXPECT_EQ (rig.timer.nextDueTick(), TickClient::noTick);
    rig.timer.addMessage (note (60), 0, 10, rig.owner);
    EXPECT_EQ (rig.timer.nextDueTick(), 10);
    rig.advance (10);
    EXPECT_EQ (rig.timer.nextDueTick(), TickClient::noTick);
}

TEST (DelayedMessageQueue, RealSchedulerDeliversOnTime)
{
    SteadyEngineClock clock;
    TickScheduler scheduler (clock, true);
    DelayedMessageQueue timer (scheduler);
    QueueOwner owner;
    std::mutex lock;
    std::vector<double> lateness;
    juce::WaitableEvent done;

    timer.addUser (owner, [&] (juce::MidiMessage& m, int queuedAtTick) {
        const std::lock_guard<std::mutex> guard (lock);
        lateness.push_back (clock.nowMs() - (double) (queuedAtTick + m.getNoteNumber()));
        if (lateness.size() == 20)
            done.signal();
    });

    for (int i = 0; i < 20; ++i)
    {
        const auto now = clock.nowTick();
        const auto delay = 5 + i;
        timer.addMessage (note (delay), (int) now, delay, owner);
    }

    const bool allDelivered = done.wait (5000);
    timer.removeUser (owner);
    ASSERT_TRUE (allDelivered);
    const std::lock_guard<std::mutex> guard (lock);
    for (auto l : lateness)
        EXPECT_GE (l, 0.0); // never early; how late is measured by the benchmark
}

// While messages wait, the scheduler thread asks the kernel for short processor wake-ups
// (where the program may), and withdraws the request once nothing has been due for a while.
TEST (DelayedMessageQueue, RealSchedulerHoldsWakeLatencyRequestOnlyWhileBusy)
{
    SteadyEngineClock clock;
    TickScheduler scheduler (clock, true);
    scheduler.setWakeLatencyLingerMs (50);
    DelayedMessageQueue timer (scheduler);
    QueueOwner owner;
    juce::WaitableEvent delivered, release;
    std::atomic<bool> heldWhileDue { false };
    std::atomic<int32_t> kernelTarget { -1 };

    timer.addUser (owner, [&] (juce::MidiMessage&, int) {
        // Wait here (on the scheduler thread, still busy) until the test has looked.
        delivered.signal();
        release.wait (5000);
    });

    EXPECT_FALSE (scheduler.isHoldingWakeLatency());
    timer.addMessage (note (60), 0, 30, owner);

    // The thread has slept towards the deadline: the request is in place by now.
    const auto mayRequest = ::access ("/dev/cpu_dma_latency", W_OK) == 0;
    ASSERT_TRUE (delivered.wait (5000));
    heldWhileDue = scheduler.isHoldingWakeLatency();
    if (mayRequest)
    {
        const int fd = ::open ("/dev/cpu_dma_latency", O_RDONLY | O_CLOEXEC);
        int32_t value = -1;
        if (fd >= 0 && ::read (fd, &value, sizeof (value)) == (ssize_t) sizeof (value))
            kernelTarget = value;
        if (fd >= 0)
            ::close (fd);
    }
    release.signal();

    EXPECT_EQ (heldWhileDue.load(), mayRequest);
    if (mayRequest)
    {
        EXPECT_EQ (kernelTarget.load(), 0) << "the kernel's wake-up latency target while a message is due";
    }

    // Withdrawn about 50 ms after the queue ran empty.
    const auto start = clock.nowMs();
    while (scheduler.isHoldingWakeLatency() && clock.nowMs() - start < 3000)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_FALSE (scheduler.isHoldingWakeLatency());
    timer.removeUser (owner);
}
