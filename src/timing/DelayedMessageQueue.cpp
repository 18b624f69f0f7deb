#include "timing/DelayedMessageQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
std::mutex instanceLock;
DelayedMessageQueue* instance = nullptr;

/** The moment of the input event this thread is handling (EventTimeScope). */
thread_local bool hasEventMoment = false;
thread_local SteadyTime eventMoment;

/** How far from the present an event's moment may lie and still be one of this clock. */
constexpr double furthestEventMomentMs = 1000.0;
} // namespace

DelayedMessageQueue::EventTimeScope::EventTimeScope (SteadyTime moment) noexcept
    : previous (eventMoment), hadPrevious (hasEventMoment)
{
    eventMoment = moment;
    hasEventMoment = true;
}

DelayedMessageQueue::EventTimeScope::~EventTimeScope()
{
    eventMoment = previous;
    hasEventMoment = hadPrevious;
}

DelayedMessageQueue::DelayedMessageQueue (TickScheduler& s) : scheduler (s)
{
    queue.reserve (512);
    users.reserve (64);
    scheduler.addClient (*this);
}

DelayedMessageQueue::DelayedMessageQueue (std::unique_ptr<EngineClock> clock)
    : ownedScheduler (std::make_unique<TickScheduler> (*clock, true)),
      ownedClock (std::move (clock)),
      scheduler (*ownedScheduler)
{
    queue.reserve (512);
    users.reserve (64);
    scheduler.addClient (*this);
}

DelayedMessageQueue::~DelayedMessageQueue()
{
    scheduler.removeClient (*this);
    if (ownedScheduler != nullptr)
        ownedScheduler->stop();

    const std::lock_guard<std::mutex> guard (instanceLock);
    if (instance == this)
        instance = nullptr;
}

DelayedMessageQueue* DelayedMessageQueue::getInstance()
{
    const std::lock_guard<std::mutex> guard (instanceLock);
    if (instance == nullptr)
        instance = new DelayedMessageQueue (std::make_unique<SteadyEngineClock>());
    return instance;
}

void DelayedMessageQueue::addUser (QueueOwner& user, Callback callback)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto idTaken = [this] (juce::int64 id) {
        return std::any_of (users.begin(), users.end(), [id] (const User& u) { return u.id == id; });
    };
    while (user.queueOwnerId == discardedOwner || idTaken (user.queueOwnerId))
        user.queueOwnerId = juce::Random::getSystemRandom().nextInt64();
    users.push_back ({ user.queueOwnerId, std::make_unique<const Callback> (std::move (callback)) });
    ++usersVersion;
}

void DelayedMessageQueue::removeUser (QueueOwner& user)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    auto it = std::find_if (users.begin(), users.end(), [&] (const User& u) { return u.id == user.queueOwnerId; });
    if (it == users.end())
        return;
    // Inside a pass (only the tick thread can be there while this thread holds the lock)
    // the callback may be the one running.
    if (passTick >= 0)
        retiredCallbacks.push_back (std::move (it->callback));
    users.erase (it);
    ++usersVersion;
}

void DelayedMessageQueue::addMessage (const juce::MidiMessage& message, int argument, int delayMs, QueueOwner& owner)
{
    bool wakeScheduler = false;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        Present present;
        wakeScheduler = enqueueLocked (message, argument, delayMs, owner.queueOwnerId, present);
    }

    if (wakeScheduler)
        scheduler.wake();
}

void DelayedMessageQueue::addMessages (const std::vector<Pending>& messages, QueueOwner& owner)
{
    bool wakeScheduler = false;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        Present present; // one reading of the clock for the whole batch
        for (const auto& p : messages)
            wakeScheduler = enqueueLocked (p.message, p.argument, p.delayMs, owner.queueOwnerId, present) || wakeScheduler;
    }

    if (wakeScheduler)
        scheduler.wake();
}

void DelayedMessageQueue::readPresent (Present& present) const
{
    const auto& clock = scheduler.getClock();
    const auto now = clock.nowMs();
    present.read = true;
    present.tick = (int64_t) now;

    if (hasEventMoment)
    {
        const auto origin = clock.fromSteadyTime (eventMoment);
        if (std::abs (origin - now) <= furthestEventMomentMs)
            present.eventOriginMs = origin;
    }
}

bool DelayedMessageQueue::enqueueLocked (const juce::MidiMessage& message, int argument, int delayMs, juce::int64 ownerId, Present& present)
{
    int64_t due = -1;
    double offset = 0.0;

    if (delayMs == -1)
    {
        for (size_t i = 0; i < queue.size(); ++i)
        {
            if (i >= holeBegin && i < holeEnd)
                continue;
            if (queue[i].message.isNoteOn())
            {
                due = queue[i].dueTick;
                offset = queue[i].offsetMs;
                break;
            }
        }
    }

    if (due < 0)
    {
        const auto ticks = (int64_t) std::max (delayMs, 1);
        // Inside a pass the current tick still counts as one of the delay's ticks.
        if (passTick >= 0)
        {
            due = passTick + ticks - 1;
            // Counted from the moment of the message being delivered, not from the pass,
            // which may run late: a chain keeps its spacing at the ports.
            offset = std::max (-1.0, deliveryOffsetMs + (double) (deliveryTick - passTick));
        }
        else
        {
            if (! present.read)
                readPresent (present);
            due = present.tick + ticks;
            if (present.eventOriginMs.has_value())
                offset = std::max (-1.0, *present.eventOriginMs - (double) present.tick);
        }
    }

    queue.push_back ({ message, ownerId, argument, due, offset });
    if (due >= earliestDue)
        return false;
    earliestDue = due;
    return passTick < 0;
}

void DelayedMessageQueue::discardQueued (const QueueOwner& owner)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    const auto id = owner.queueOwnerId;
    if (passTick < 0)
    {
        queue.erase (std::remove_if (queue.begin(), queue.end(), [id] (const Entry& e) { return e.owner == id; }), queue.end());
        findEarliestDue();
        return;
    }

    // Inside a pass the entries cannot move; they are marked and dropped when due.
    for (size_t i = 0; i < queue.size(); ++i)
        if ((i < holeBegin || i >= holeEnd) && queue[i].owner == id)
            queue[i].owner = discardedOwner;
}

int DelayedMessageQueue::getNumQueued()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return (int) queue.size();
}

int64_t DelayedMessageQueue::nextDueTick()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return earliestDue;
}

const DelayedMessageQueue::Callback* DelayedMessageQueue::findCallback (juce::int64 ownerId)
{
    if (ownerCacheVersion != usersVersion)
    {
        ownerCache = {};
        ownerCacheVersion = usersVersion;
    }

    for (const auto& c : ownerCache)
        if (c.used && c.id == ownerId)
            return c.callback;

    auto user = std::find_if (users.begin(), users.end(), [&] (const User& u) { return u.id == ownerId; });
    auto& slot = ownerCache[ownerCacheNext];
    ownerCacheNext = (ownerCacheNext + 1) % ownerCache.size();
    slot = { true, ownerId, user != users.end() ? user->callback.get() : nullptr };
    return slot.callback;
}

void DelayedMessageQueue::runDueTicks (int64_t nowTick)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    passTick = nowTick;

    // Compacts in place: entries that stay are moved down to `kept`; the slots between
    // `kept` and the read position form a hole that look-ups skip. The length is read
    // again on every step because callbacks may append to the queue.
    size_t kept = 0;
    for (size_t read = 0; read < queue.size(); ++read)
    {
        if (queue[read].dueTick > nowTick)
        {
            if (kept != read)
                queue[kept] = std::move (queue[read]);
            ++kept;
            holeBegin = kept;
            holeEnd = read + 1;
            continue;
        }

        auto entry = std::move (queue[read]);
        holeBegin = kept;
        holeEnd = read + 1;
        if (entry.owner == discardedOwner)
            continue;

        const auto* callback = findCallback (entry.owner);
        if (callback == nullptr)
        {
            std::fputs ("Callback not found error... \n", stdout);
            std::fflush (stdout);
            continue;
        }

        // A callback that removes its own owner stays alive in retiredCallbacks.
        deliveryTick = entry.dueTick;
        deliveryOffsetMs = entry.offsetMs;
        (*callback) (entry.message, entry.argument);
    }
    queue.erase (queue.begin() + (std::ptrdiff_t) kept, queue.end());
    holeBegin = holeEnd = 0;
    retiredCallbacks.clear();

    passTick = -1;
    deliveryTick = -1;
    deliveryOffsetMs = 0.0;
    findEarliestDue();
}

void DelayedMessageQueue::findEarliestDue()
{
    earliestDue = TickClient::noTick;
    for (const auto& e : queue)
        earliestDue = std::min (earliestDue, e.dueTick);
}
