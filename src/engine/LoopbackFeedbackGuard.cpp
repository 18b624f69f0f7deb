/*
 * Detects an output connected back into the loopback input by matching arrivals against a ring of
 * recent sends. A run of echoes moves the state from watching to holding, then to confirming, and
 * then either to tripped or back to watching with a growing backoff. handleArrival, poll and a
 * sleeping helper thread advance that state under one lock. Messages that are kept back collect in
 * held, move to releasing, and are delivered under deliveryLock, so kept and later arrivals leave
 * in order. A trip is reported on the message thread through AsyncUpdater.
 */
#include "engine/LoopbackFeedbackGuard.h"

#include <chrono>

namespace
{
/** Arrivals after the settling time of a hold that still count as a dried-up source (a
    late straggler of what was on its way). */
constexpr int maxOwnArrivalsOfACircle = 2;
} // namespace

LoopbackFeedbackGuard::LoopbackFeedbackGuard (const EngineClock& c, Options o) : clock (c), options (o)
{
    // Keeping at least one slot means the modulo in noteSent never divides by zero.
    sent.resize ((size_t) juce::jmax (1, options.sendCapacity));
    held.reserve ((size_t) juce::jmax (1, options.holdCapacity));
    releasing.reserve ((size_t) juce::jmax (1, options.holdCapacity) + 1);
    backoff = options.backoffMs;
}

LoopbackFeedbackGuard::~LoopbackFeedbackGuard()
{
    // Joining the thread before anything else is destroyed stops threadLoop from touching members.
    // Cancelling the update stops onFeedbackFound from running afterwards.
    stopThread();
    cancelPendingUpdate();
}

bool LoopbackFeedbackGuard::isChannelMessage (const juce::uint8* data, int numBytes)
{
    // Only channel messages count here: status bytes 0x80 to 0xEF, with 1 to 3 bytes.
    return numBytes >= 1 && numBytes <= 3 && data[0] >= 0x80 && data[0] < 0xf0;
}

void LoopbackFeedbackGuard::setWatching (bool on)
{
    // The locks are taken in the same order as in handleArrival and poll, so no arrival is being
    // played while the state resets.
    const std::lock_guard<std::mutex> delivering (deliveryLock);
    const std::lock_guard<std::mutex> guard (lock);
    watching = on;
    state = State::watching;
    // Forgetting the old sends means that after a toggle, arrivals cannot echo what left before
    // it.
    for (auto& s : sent)
        s = {};
    echoRun = 0;
    runMaxLag = 0.0;
    held.clear();
    releasing.clear();
    tripReported = false;
    backoff = options.backoffMs;
    nextTestAllowed = 0.0;
}

void LoopbackFeedbackGuard::noteSent (const juce::uint8* data, int numBytes)
{
    if (!isChannelMessage (data, numBytes))
        return;
    // The clock is read before the lock so that the lock stays short.
    const auto now = clock.nowMs();
    const std::lock_guard<std::mutex> guard (lock);
    if (!watching)
        return;
    auto& s = sent[sentNext];
    // Once the ring is full, each send overwrites the oldest slot. With 1024 slots, send 1025
    // reuses slot 0.
    sentNext = (sentNext + 1) % sent.size();
    s.time = now;
    s.size = numBytes;
    s.matched = false;
    for (int i = 0; i < 3; ++i)
        s.bytes[(size_t) i] = i < numBytes ? data[i] : 0;
}

LoopbackFeedbackGuard::Echo LoopbackFeedbackGuard::matchLocked (const juce::MidiMessage& m, double now)
{
    const auto* data = m.getRawData();
    const auto size = m.getRawDataSize();
    Sent* oldest = nullptr;
    for (auto& s : sent)
    {
        if (s.matched || s.size != size || s.time < now - options.horizonMs || s.time > now)
            continue;
        // Choosing the oldest match pairs repeated identical sends in order. For sends at 10 and
        // 30 ms, the first arrival matches 10 and the next matches 30.
        if (std::equal (data, data + size, s.bytes.begin()) && (oldest == nullptr || s.time < oldest->time))
            oldest = &s;
    }
    if (oldest == nullptr)
        return {};
    oldest->matched = true;
    // A hold measures from testStart and a confirmation from releaseTime; sends before that point
    // count as earlier.
    const auto since = state == State::holding ? testStart : releaseTime;
    const auto underTest = (state == State::holding || state == State::confirming) && oldest->time >= since;
    return {underTest ? Echo::sinceTest : Echo::earlier, now - oldest->time};
}

void LoopbackFeedbackGuard::releaseLocked()
{
    releasing.insert (releasing.end(), held.begin(), held.end());
    held.clear();
}

void LoopbackFeedbackGuard::endTestLocked (double now)
{
    // An honest source: play on, and test again only after a while.
    ++honestVerdicts;
    releaseLocked();
    state = State::watching;
    echoRun = 0;
    runMaxLag = 0.0;
    // The wait uses the current backoff before doubling it. With the defaults, the waits are 1000,
    // 2000, 4000 ms and so on, up to 30000.
    nextTestAllowed = now + backoff;
    backoff = juce::jmin (options.maxBackoffMs, 2.0 * backoff);
    lastTestEnd = now;
}

bool LoopbackFeedbackGuard::tripLocked()
{
    // Dropping releasing as well means nothing kept is played after a trip. Only the first trip
    // since setWatching reports.
    state = State::tripped;
    held.clear();
    releasing.clear();
    const auto report = !tripReported;
    tripReported = true;
    return report;
}

bool LoopbackFeedbackGuard::runDueLocked (double now)
{
    if (state == State::holding && now >= testStart + holdMs)
    {
        // Arrivals went on, only fewer: nothing proves a circle, so play on.
        if (ownArrivals > maxOwnArrivalsOfACircle)
        {
            endTestLocked (now);
            return false;
        }
        // Nothing of its own came while the program sent nothing: play what was kept back,
        // keep back what comes next, and see whether it is what the kept messages made.
        confirmNeeded = juce::jlimit (1, 4, (int) held.size());
        releaseLocked();
        state = State::confirming;
        releaseTime = now;
        promptEchoes = 0;
        ownArrivals = 0;
        return false;
    }
    if (state == State::confirming)
    {
        // A trip needs enough prompt echoes, at most the straggler count of the source's own
        // arrivals, and observeMs since the release. Otherwise, confirmMs ends the test as honest.
        if (promptEchoes >= confirmNeeded && ownArrivals <= maxOwnArrivalsOfACircle && now >= releaseTime + observeMs)
            return tripLocked();
        if (now >= releaseTime + options.confirmMs)
            endTestLocked (now);
    }
    return false;
}

double LoopbackFeedbackGuard::nextDueLocked() const
{
    if (state == State::holding)
        return testStart + holdMs;
    if (state == State::confirming)
        return promptEchoes >= confirmNeeded ? releaseTime + observeMs : releaseTime + options.confirmMs;
    // A negative value means nothing is due, so threadLoop sleeps until woken.
    return -1.0;
}

void LoopbackFeedbackGuard::handleArrival (const juce::MidiMessage& message)
{
    // The delivery lock is held for the whole call, so released messages and this one are not
    // interleaved with what poll delivers.
    const std::lock_guard<std::mutex> delivering (deliveryLock);
    bool playNow = true;
    bool tripped = false;
    bool wakeThread = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (state == State::tripped)
            return;
        const auto underTest = state == State::holding || state == State::confirming;
        if (!watching || !isChannelMessage (message.getRawData(), message.getRawDataSize()))
        {
            // Not watched, or a message that never goes round (clock, sysex): played as it
            // is, unless a test keeps everything back to keep the order.
            if (watching && underTest && (int) held.size() < options.holdCapacity)
            {
                held.push_back (message);
                playNow = false;
            }
        }
        else
        {
            const auto now = clock.nowMs();
            // A hold or confirmation that is overdue by the clock is ended before this arrival is
            // classified against it.
            tripped = runDueLocked (now);
            const auto echo = matchLocked (message, now);

            // The backoff returns to its base once no test has ended for maxBackoffMs.
            if (lastTestEnd < now - options.maxBackoffMs)
                backoff = options.backoffMs;

            switch (state)
            {
                case State::watching:
                {
                    if (echo.kind == Echo::none)
                    {
                        echoRun = 0;
                        runMaxLag = 0.0;
                        break;
                    }
                    if (echoRun++ == 0)
                        runStart = now;
                    runMaxLag = juce::jmax (runMaxLag, echo.lagMs);
                    // With the defaults, a test starts after 24 echoes in a row, or after 4 that
                    // span at least 150 ms.
                    const auto suspicious =
                        echoRun >= options.suspicionRun || (echoRun >= options.slowRun && now - runStart >= options.slowRunMs);
                    if (suspicious && now >= nextTestAllowed)
                    {
                        // The longest delay of an echo sets the times: a circle's is its round
                        // trip, an honest source's that repeats itself is its own period.
                        state = State::holding;
                        testStart = now;
                        // For example, runMaxLag 10 gives settle 17, hold 17 + 60 = 77 (the watch
                        // of 60 is the lower limit), observe 30 and promptLag 18.
                        settleMs = juce::jlimit (options.minSettleMs, options.maxSettleMs, 1.5 * runMaxLag + 2.0);
                        holdMs = settleMs + juce::jlimit (options.watchMs, options.maxWatchMs, 4.0 * runMaxLag + 20.0);
                        observeMs = juce::jlimit (10.0, 60.0, 2.0 * runMaxLag + 10.0);
                        promptLagMs = 1.5 * runMaxLag + 3.0;
                        ownArrivals = 0;
                        held.push_back (message);
                        playNow = false;
                        // A deadline now exists, so the helper thread must leave its untimed wait.
                        wakeThread = true;
                    }
                    break;
                }

                case State::holding:
                {
                    // After settling, any arrival that does not echo a send made during the test
                    // counts as the source's own.
                    if (now >= testStart + settleMs && echo.kind != Echo::sinceTest)
                        ++ownArrivals;
                    if ((int) held.size() >= options.holdCapacity || ownArrivals > maxOwnArrivalsOfACircle)
                    {
                        endTestLocked (now);
                        break; // this one follows the released ones
                    }
                    held.push_back (message);
                    playNow = false;
                    break;
                }

                case State::confirming:
                {
                    // A circle brings back what the released messages made, as soon as its
                    // round trip allows; anything else is the source's own.
                    if (echo.kind == Echo::sinceTest && echo.lagMs <= promptLagMs)
                        ++promptEchoes;
                    else
                        ++ownArrivals;
                    if (ownArrivals > maxOwnArrivalsOfACircle || (int) held.size() >= options.holdCapacity)
                    {
                        endTestLocked (now);
                        break;
                    }
                    held.push_back (message);
                    playNow = false;
                    // The clock is checked again after counting, so the arrival that completes the
                    // echoes can trip the guard at once.
                    tripped = runDueLocked (now) || tripped;
                    break;
                }

                case State::tripped:
                    playNow = false;
                    break;
            }
            // Covers a trip from either call to runDueLocked: the arrival that proved the circle
            // is dropped too.
            if (state == State::tripped)
                playNow = false;
        }
    }

    // Released messages go out before this arrival and outside the state lock.
    deliverReleased();
    if (playNow && deliver != nullptr)
        deliver (message);
    if (wakeThread)
    {
        {
            // Setting the flag under threadLock means the sleeping thread's predicate cannot miss
            // the wake.
            const std::lock_guard<std::mutex> guard (threadLock);
            wakeRequested = true;
        }
        threadWake.notify_all();
    }
    // The report is deferred to the message thread through AsyncUpdater.
    if (tripped)
        triggerAsyncUpdate();
}

void LoopbackFeedbackGuard::poll()
{
    const std::lock_guard<std::mutex> delivering (deliveryLock);
    bool tripped = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Only a hold or a confirmation has anything to advance.
        if (state == State::holding || state == State::confirming)
            tripped = runDueLocked (clock.nowMs());
    }
    deliverReleased();
    if (tripped)
        triggerAsyncUpdate();
}

void LoopbackFeedbackGuard::deliverReleased()
{
    // Called with the delivery lock held: the kept messages go out in their order, before
    // any later arrival.
    for (const auto& m : releasing)
        if (deliver != nullptr)
            deliver (m);
    // releasing is filled by releaseLocked under the state lock and emptied only here.
    releasing.clear();
}

void LoopbackFeedbackGuard::handleAsyncUpdate()
{
    if (onFeedbackFound != nullptr)
        onFeedbackFound();
}

LoopbackFeedbackGuard::State LoopbackFeedbackGuard::getState() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return state;
}

int LoopbackFeedbackGuard::getNumHonestVerdicts() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return honestVerdicts;
}

int LoopbackFeedbackGuard::getNumHeld() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) held.size();
}

void LoopbackFeedbackGuard::startThread()
{
    // A second start does nothing while a thread runs.
    if (thread.joinable())
        return;
    threadStop = false;
    thread = std::thread ([this] { threadLoop(); });
}

void LoopbackFeedbackGuard::stopThread()
{
    {
        const std::lock_guard<std::mutex> guard (threadLock);
        // The stop flag is set under threadLock so that the waiting predicate sees it before the
        // notify.
        threadStop = true;
    }
    threadWake.notify_all();
    if (thread.joinable())
        thread.join();
}

void LoopbackFeedbackGuard::threadLoop()
{
    // threadLock stays held except while waiting and while poll runs.
    std::unique_lock<std::mutex> sleeping (threadLock);
    while (!threadStop)
    {
        double due = -1.0;
        {
            const std::lock_guard<std::mutex> guard (lock);
            due = nextDueLocked();
        }
        const auto woken = [this] { return threadStop || wakeRequested; };
        if (due < 0.0)
        {
            // Nothing under test: sleep until an arrival starts one.
            threadWake.wait (sleeping, woken);
            wakeRequested = false;
            continue;
        }
        const auto wait = due - clock.nowMs();
        if (wait > 0.0)
        {
            // The 0.5 ms margin makes the wake land at or after the deadline. The loop then reads
            // the deadline again before polling.
            threadWake.wait_for (sleeping, std::chrono::duration<double, std::milli> (wait + 0.5), woken);
            wakeRequested = false;
            continue;
        }
        // handleArrival takes threadLock while holding deliveryLock, and poll takes deliveryLock.
        // Keeping threadLock through poll could therefore leave the two threads waiting on each
        // other.
        sleeping.unlock();
        poll();
        sleeping.lock();
    }
}
