#pragma once

#include "timing/EngineClock.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** Notices when an output port is connected back into the loopback input, and stops the
    circle before the messages that go round it multiply.

    It sees every message that leaves on an output port (noteSent) and every message that
    arrives on the loopback input (handleArrival), and passes the arrivals on (deliver).
    An arrival "echoes" a send when the same bytes left, not matched before, within the
    last horizonMs. A circle makes every arrival an echo; but so does an honest source that
    repeats itself (a controller held at one value, a ramp), because the program plays what
    it hears. So a run of echoes only leads to a test of cause and effect, timed by the
    longest echo delay seen (a circle's round trip, or a repeating source's period):

    1. Hold: arrivals are kept back instead of being played. A circle dries up once what
       was on its way has come back, because nothing new goes out; an honest source keeps
       sending. Arrivals after the settling time that are not echoes of what left during the
       hold count as the source's own; as soon as there are more than a straggler or two
       of those, the source is honest: the kept messages are played, in order, and the next test waits
       (backoffMs, doubling up to maxBackoffMs).
    2. Confirm: when the arrivals dried up, the kept messages are played and what comes next
       is kept back. If echoes of what they made come back within the round trip, and
       nothing else comes for a moment, the circle is proven: the guard trips, drops every
       further arrival and tells onFeedbackFound. An arrival of the source's own, or no echo
       within confirmMs, plays everything on (a source that only paused).

    An honest source is thus never cut off: at most, once per test, its messages reach the
    engine a little late (a hold, and for a source that paused a confirmation), in order.
    Messages that the engine never sends on (system messages: clock, sysex) are not counted;
    a test keeps them back with the rest, in order. Everything is held in fixed-size lists,
    so memory stays bounded whatever arrives.

    Time comes from an EngineClock; tests drive a manual clock and call poll(). */
class LoopbackFeedbackGuard : private juce::AsyncUpdater
{
public:
    struct Options
    {
        double horizonMs = 100.0;
        /** Echoes in a row that start a test; or fewer of them over a longer time, as a slow
            circle (one through the analysis time) brings. */
        int suspicionRun = 24, slowRun = 4;
        double slowRunMs = 150.0;
        /** A hold waits for what was on its way for 1.5 times the longest echo delay seen,
            then watches for the source's own arrivals for 4 times that delay and 20 ms
            (each within these limits), so that a source sending at that period shows up. */
        double minSettleMs = 5.0, maxSettleMs = 60.0, watchMs = 60.0, maxWatchMs = 420.0;
        /** How long a confirmation waits for what the released messages make. */
        double confirmMs = 400.0;
        double backoffMs = 1000.0, maxBackoffMs = 30000.0;
        /** Arrivals kept back during a hold; a fuller hold is an honest source. */
        int holdCapacity = 512;
        /** Recent sends remembered; older ones are forgotten first. */
        int sendCapacity = 1024;
    };

    enum class State
    {
        watching,
        holding,
        confirming,
        tripped
    };

    explicit LoopbackFeedbackGuard (const EngineClock& engineClock) : LoopbackFeedbackGuard (engineClock, Options()) {}
    LoopbackFeedbackGuard (const EngineClock& engineClock, Options guardOptions);
    ~LoopbackFeedbackGuard() override;

    /** Where the arrivals go (the engine's entry). Set before the first arrival; called on
        the port kit's receive thread or on the guard's thread, never on both at once. */
    std::function<void (const juce::MidiMessage&)> deliver;

    /** Told once per trip, on the message thread. */
    std::function<void()> onFeedbackFound;

    /** Whether the loopback input is on. While off, sends are not remembered and a
        change either way starts afresh (kept messages are dropped). Message thread. */
    void setWatching (bool on);

    /** A message arrived on the loopback input. Called on the port kit's receive thread. */
    void handleArrival (const juce::MidiMessage& message);

    /** A message left on an output port. Called on the delayed-message thread or the message
        thread; holds a short lock, never waits for an arrival being played. */
    void noteSent (const juce::uint8* data, int numBytes);

    /** Ends a hold or a confirmation that is due, when no arrival came to end it. Called on
        the guard's thread (or by a test). */
    void poll();

    /** Starts or stops the thread that calls poll() when something is due; it sleeps
        otherwise. Message thread. */
    void startThread();
    void stopThread();

    State getState() const;
    bool hasTripped() const { return getState() == State::tripped; }
    /** How many tests found an honest source; how many messages are kept back now. */
    int getNumHonestVerdicts() const;
    int getNumHeld() const;

private:
    struct Sent
    {
        double time = 0.0;
        std::array<juce::uint8, 3> bytes{};
        int size = 0;
        bool matched = false;
    };

    /** What an arrival echoes: nothing, a send before the current test, or one during it;
        and how long ago that send left. */
    struct Echo
    {
        enum Kind
        {
            none,
            earlier,
            sinceTest
        } kind = none;
        double lagMs = 0.0;
    };

    static bool isChannelMessage (const juce::uint8* data, int numBytes);
    /** Marks and classifies the oldest unmatched recent send of the same bytes. Lock held. */
    Echo matchLocked (const juce::MidiMessage&, double now);
    void endTestLocked (double now);
    /** Moves every kept message to `releasing`. Lock held. */
    void releaseLocked();
    /** Advances the state by the clock; true when that proved a circle now (to be told).
        Lock held. */
    bool runDueLocked (double now);
    /** Drops everything kept and stops playing; true when this trip is still to be told. */
    bool tripLocked();
    double nextDueLocked() const;
    /** Plays what was released, outside the state lock. */
    void deliverReleased();
    void handleAsyncUpdate() override;
    void threadLoop();

    const EngineClock& clock;
    const Options options;

    // Serialises the two threads that play arrivals (receive and poll), so they keep order.
    std::mutex deliveryLock;

    mutable std::mutex lock;
    bool watching = false;
    State state = State::watching;
    std::vector<Sent> sent;
    size_t sentNext = 0;
    int echoRun = 0;
    double runStart = 0.0, runMaxLag = 0.0;
    double testStart = 0.0, settleMs = 0.0, holdMs = 0.0, observeMs = 0.0, promptLagMs = 0.0;
    double releaseTime = 0.0;
    int ownArrivals = 0, promptEchoes = 0, confirmNeeded = 1;
    double nextTestAllowed = 0.0, backoff = 0.0, lastTestEnd = -1.0e12;
    int honestVerdicts = 0;
    bool tripReported = false;
    std::vector<juce::MidiMessage> held, releasing;

    std::mutex threadLock;
    std::condition_variable threadWake;
    bool threadStop = false, wakeRequested = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (LoopbackFeedbackGuard)
};
