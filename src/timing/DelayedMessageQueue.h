#pragma once

#include "timing/QueueOwner.h"
#include "timing/TickScheduler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/** The process-wide queue of delayed MIDI messages. Every output of the program passes
    through it: each message has an owner, an integer argument (a port index or a row)
    and a delay in milliseconds, and is handed back to its owner's callback when due.

    Tick rules: a message queued with a delay of 0 or 1 goes out on the next tick, with a
    delay d >= 1 on the d-th tick. A message queued from a callback while the queue is
    being emptied goes out in the same pass when its delay is 0 or 1. Messages due on the
    same tick leave in the order they were queued.

    Besides its tick, every message has a moment it is meant for, which the ports use to
    place it (getDeliveryTime): its tick, or, for a message of an input event with a moment
    of its own (EventTimeScope), that moment plus its delay in ticks; a message queued from
    a callback, the moment of the one being delivered plus its delay less one tick (what
    its tick would be had the pass run on time). Never more than one tick before its own
    tick, though: the ports place a message one period after its moment, and one that
    reaches them much later than its moment has missed its frame. So a message is sent at
    most a tick and the scheduler's lateness after its moment, and a chain of messages
    keeps its spacing unless passes run late by more than a tick. The moment never changes
    when a message goes out. */
class DelayedMessageQueue : public TickClient, public juce::DeletedAtShutdown
{
public:
    using Callback = std::function<void (juce::MidiMessage&, int)>;

    /** A queue served by the given scheduler (which must outlive it). */
    explicit DelayedMessageQueue (TickScheduler& scheduler);
    ~DelayedMessageQueue() override;

    /** The program's queue, with a real-time scheduler thread of its own; made on first use. */
    static DelayedMessageQueue* getInstance();

    TickScheduler& getScheduler() const noexcept { return scheduler; }

    /** Registers an owner; an id already in use is replaced by a fresh random one. Any thread. */
    void addUser (QueueOwner& user, Callback callback);

    /** Unregisters an owner. Its queued messages stay queued and are dropped when due.
        Once this returns, the owner's callback is not running and will not run again. */
    void removeUser (QueueOwner& user);

    /** Queues a message. A delay of -1 means: together with the first queued note-on,
        or on the next tick when none is queued. Any thread, also from a callback. */
    void addMessage (const juce::MidiMessage& message, int argument, int delayMs, QueueOwner& owner);

    /** One message of a batch. */
    struct Pending
    {
        juce::MidiMessage message;
        int argument;
        int delayMs;
    };

    /** Queues several messages of one owner in their order, as addMessage would one by
        one, under one lock. Any thread, also from a callback. */
    void addMessages (const std::vector<Pending>& messages, QueueOwner& owner);

    /** Drops every message the owner has queued that has not been handed to it yet: what
        was in flight when the notes are silenced must not sound after the silence. Any
        thread, also from a callback. */
    void discardQueued (const QueueOwner& owner);

    /** Number of queued messages. */
    int getNumQueued();

    /** The moment (engine clock milliseconds) the message being handed to a callback is
        meant for: the tick it was due on, even when the pass that delivers it runs late,
        shifted to its event's own moment when it has one. Only from inside a callback (the
        scheduler thread, queue lock held). */
    double getDeliveryTime() const noexcept { return (double) deliveryTick + deliveryOffsetMs; }

    /** While one lives, the messages this thread queues (outside a pass) belong to an input
        event of the moment `moment`, which the engine handles at another one: the events of
        one JACK cycle reach it together, a little after the cycle's first frame, whatever
        frames they came at. They still go out on the ticks the rules give, counted from
        now; but they are meant for the event's moment plus their delay in ticks (at least
        one), so the ports keep them as far apart as the events were and a note played in
        leaves a constant time after it was played. An event from before the tick now
        running, by the time the engine gets to it, counts from that tick instead (see the
        class note). A moment more than a second away from the clock's present is no
        moment of this clock (another clock, a counter that wrapped) and is ignored. Any
        thread; scopes nest. */
    class EventTimeScope
    {
    public:
        explicit EventTimeScope (SteadyTime moment) noexcept;
        ~EventTimeScope();

    private:
        SteadyTime previous;
        bool hadPrevious;
        JUCE_DECLARE_NON_COPYABLE (EventTimeScope)
    };

    int64_t nextDueTick() override;
    /** Called on the scheduler thread; callbacks run with the queue lock held. */
    void runDueTicks (int64_t nowTick) override;

private:
    struct Entry
    {
        juce::MidiMessage message;
        juce::int64 owner;
        int argument;
        int64_t dueTick;
        double offsetMs; // from the due tick to the moment it is meant for
    };

    /** The owner of messages discarded during a pass: dropped silently when due. Never
        given to an owner. */
    static constexpr juce::int64 discardedOwner = 0;

    struct User
    {
        juce::int64 id;
        std::unique_ptr<const Callback> callback; // at a fixed address while registered
    };

    /** The clock as one call of addMessage(s) sees it: read once, and only when needed. */
    struct Present
    {
        bool read = false;
        int64_t tick = 0;
        std::optional<double> eventOriginMs; // the moment of the event being handled, if usable
    };

    /** Reads the clock (and the moment of this thread's event, if any). Lock held. */
    void readPresent (Present& present) const;

    /** Appends one message; returns whether the scheduler must be told. Lock held. */
    bool enqueueLocked (const juce::MidiMessage& message, int argument, int delayMs, juce::int64 ownerId, Present& present);

    /** Sets earliestDue from what is queued. Lock held, outside a pass. */
    void findEarliestDue();

    /** The registered callback of an owner, or nullptr. Lock held. */
    const Callback* findCallback (juce::int64 ownerId);

    /** Recently looked-up owners: a pass alternates between a few (a stage and the ports). */
    struct CachedOwner
    {
        bool used = false;
        juce::int64 id = 0;
        const Callback* callback = nullptr;
    };
    std::array<CachedOwner, 4> ownerCache;
    uint64_t ownerCacheVersion = 0;
    size_t ownerCacheNext = 0;

    std::unique_ptr<TickScheduler> ownedScheduler;
    std::unique_ptr<EngineClock> ownedClock;
    TickScheduler& scheduler;

    std::recursive_mutex lock;
    std::vector<Entry> queue;
    std::vector<User> users;
    // Callbacks of owners removed during a pass (perhaps by themselves) live until it ends.
    std::vector<std::unique_ptr<const Callback>> retiredCallbacks;
    uint64_t usersVersion = 0; // changes whenever `users` does
    int64_t earliestDue = TickClient::noTick;
    int64_t passTick = -1; // the tick being emptied, -1 outside a pass
    int64_t deliveryTick = -1;         // the due tick of the message in the running callback
    double deliveryOffsetMs = 0.0;     // and its offset
    size_t holeBegin = 0, holeEnd = 0; // moved-from entries during a pass

    DelayedMessageQueue (std::unique_ptr<EngineClock> clock);

    JUCE_DECLARE_NON_COPYABLE (DelayedMessageQueue)
};
