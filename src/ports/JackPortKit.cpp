#include "ports/JackPortKit.h"

#include "ports/JackMidiRingDrain.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/thread.h>

#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <sched.h>

namespace
{
void ignoreJackMessage (const char*) {}

// Receive-queue tags: the slot in the low byte, the slot's connection count above it.
constexpr juce::uint32 slotBits = 8;
static_assert (JackPortKit::maxPorts <= (1 << slotBits), "a slot index must fit its tag bits");

juce::uint32 makeTag (int slotIndex, juce::uint32 generation) noexcept
{
    return (generation << slotBits) | (juce::uint32) slotIndex;
}
} // namespace

jack_client_t* JackPortKit::openClient (const juce::String& name)
{
    // Without a server libjack explains at length why it cannot connect; that is the
    // normal case of a machine without JACK (or of one whose server is being restarted),
    // not an error worth printing.
    jack_set_error_function (ignoreJackMessage);
    jack_status_t status {};
    auto* c = jack_client_open (name.toRawUTF8(), JackNoStartServer, &status);
    jack_set_error_function (nullptr);
    return c;
}

std::unique_ptr<JackPortKit> JackPortKit::open (const juce::String& clientName)
{
    auto* client = openClient (clientName);
    if (client == nullptr)
        return nullptr;

    std::unique_ptr<JackPortKit> kit (new JackPortKit (client, clientName));
    if (! kit->start())
        return nullptr;
    return kit;
}

JackPortKit::JackPortKit (jack_client_t* c, const juce::String& name) : client (c), requestedName (name)
{
    sem_init (&receiveSignal, 0, 0);
    receiveThread = std::thread ([this] { receiveLoop(); });
}

jack_time_t JackPortKit::toJackTime (SteadyTime moment) noexcept
{
    // Both clocks are read now and only the moment's distance from now is carried over:
    // JACK's clock need not be the steady clock. With JACK 1.9.21 on Linux it is
    // CLOCK_MONOTONIC_RAW, which has another origin and, not being slewed by time
    // synchronisation, drifts from CLOCK_MONOTONIC by up to 0.05 %; over the few
    // milliseconds between a message's moment and now that is far below a frame.
    const auto steadyNow = std::chrono::steady_clock::now();
    const auto jackNow = (juce::int64) jack_get_time();
    return (jack_time_t) (jackNow + std::chrono::duration_cast<std::chrono::microseconds> (moment - steadyNow).count());
}

SteadyTime JackPortKit::fromJackTime (jack_time_t usecs) noexcept
{
    const auto steadyNow = std::chrono::steady_clock::now();
    const auto jackNow = (juce::int64) jack_get_time();
    return steadyNow + std::chrono::microseconds ((juce::int64) usecs - jackNow);
}

bool JackPortKit::start()
{
    jack_set_process_callback (client, processCallback, this);
    jack_on_info_shutdown (client, shutdownCallback, this);
    jack_set_port_registration_callback (client, portRegistrationCallback, this);
    jack_set_port_rename_callback (client, portRenameCallback, this);
    jack_set_client_registration_callback (client, clientRegistrationCallback, this);
    if (jack_activate (client) != 0)
        return false;

    // The process thread is libjack's and comes unnamed; named, a look at the program's
    // threads (top -H, counting each thread's wake-ups) tells it from the kit's own.
    pthread_setname_np (jack_client_thread_id (client), processThreadName);
    return true;
}

JackPortKit::~JackPortKit()
{
    // With the server gone the client cannot be deactivated any more; closing it still
    // frees what libjack holds for it.
    if (client != nullptr)
    {
        if (! serverGone.load())
            jack_deactivate (client);
        jack_client_close (client);
    }

    receiveThreadShouldExit.store (true);
    sem_post (&receiveSignal);
    receiveThread.join();
    sem_destroy (&receiveSignal);
}

juce::String JackPortKit::getClientName() const
{
    return client != nullptr ? juce::String::fromUTF8 (jack_get_client_name (client)) : juce::String();
}

void JackPortKit::setOnServerGone (std::function<void()> onGone)
{
    const std::lock_guard<std::mutex> guard (serverGoneLock);
    onServerGone = std::move (onGone);
}

bool JackPortKit::reopen()
{
    if (! serverGone.load())
        return true;

    // The dead client goes first, once: closing it ends its threads, so no process cycle
    // of it runs any more, and its port handles are forgotten without being unregistered.
    if (client != nullptr)
    {
        jack_client_close (client);
        client = nullptr;
        for (auto& slot : slots)
            slot.port.store (nullptr);
    }

    auto* fresh = openClient (requestedName);
    if (fresh == nullptr)
        return false;

    for (auto& slot : slots)
    {
        const auto state = slot.state.load();
        if (state != sendingSlot && state != receivingSlot)
            continue;
        // No process cycle runs now, so this thread may empty the queue: what waited when
        // the server went is not played late into the new one.
        if (auto* queue = slot.sendQueue.load())
            for (MidiByteRing::Header header; queue->peek (header);)
                queue->discard();
        const auto flags = state == sendingSlot ? JackPortIsOutput : JackPortIsInput;
        slot.port.store (jack_port_register (fresh, slot.name.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, (unsigned long) flags, 0));
    }

    client = fresh;
    serverGone.store (false);
    // Another server: the other clients' outputs are asked for again.
    foreignSourcesChanged.store (true);
    if (start())
        return true;

    // A server that is going again already: the next attempt starts over.
    serverGone.store (true);
    return false;
}

int JackPortKit::findPort (const juce::String& name)
{
    for (int i = 0; i < numSlotsUsed.load(); ++i)
        if (slots[(size_t) i].state.load() != freeSlot && slots[(size_t) i].name == name)
            return i;
    return -1;
}

int JackPortKit::addPort (const juce::String& name)
{
    if (name.isEmpty())
        return -1;
    if (const auto existing = findPort (name); existing >= 0)
        return existing;

    for (int i = 0; i < maxPorts; ++i)
    {
        auto& slot = slots[(size_t) i];
        if (slot.state.load() != freeSlot)
            continue;
        slot.name = name;
        slot.state.store (namedSlot);
        if (i >= numSlotsUsed.load())
            numSlotsUsed.store (i + 1);
        return i;
    }
    return -1;
}

VirtualPortKit::Handle JackPortKit::connect (int portIndex, Mode mode, ReceiveCallback callback)
{
    if (! isValidIndex (portIndex) || serverGone.load() || client == nullptr)
        return noHandle;

    auto& slot = slots[(size_t) portIndex];
    if (slot.state.load() != namedSlot)
        return noHandle;

    const auto flags = mode == Mode::send ? JackPortIsOutput : JackPortIsInput;
    auto* port = jack_port_register (client, slot.name.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, (unsigned long) flags, 0);
    if (port == nullptr)
        return noHandle;

    slot.port.store (port);

    if (mode == Mode::send)
    {
        slot.sendQueueStorage = std::make_unique<MidiByteRing> (sendQueueBytes);
        slot.sendQueue.store (slot.sendQueueStorage.get());
        const juce::SpinLock::ScopedLockType producer (slot.producerLock);
        slot.state.store (sendingSlot);
    }
    else
    {
        const std::lock_guard<std::mutex> guard (receiveLock);
        slot.callback = std::move (callback);
        slot.generation.fetch_add (1);
        slot.state.store (receivingSlot);
    }
    return portIndex;
}

void JackPortKit::send (Handle handle, const juce::uint8* data, int numBytes, SteadyTime moment)
{
    if (! isValidIndex (handle) || data == nullptr || numBytes <= 0 || numBytes > maxEventBytes || serverGone.load())
    {
        droppedSends.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    auto& slot = slots[(size_t) handle];
    const auto jackMoment = (juce::int64) toJackTime (moment); // two clock reads, kept out of the lock
    const juce::SpinLock::ScopedLockType producer (slot.producerLock);
    auto* queue = slot.sendQueue.load (std::memory_order_acquire);
    if (slot.state.load() != sendingSlot || queue == nullptr || ! queue->push (0, data, (size_t) numBytes, jackMoment))
        droppedSends.fetch_add (1, std::memory_order_relaxed);
    else
        markWaiting (handle);
}

void JackPortKit::disconnect (Handle handle)
{
    if (! isValidIndex (handle))
        return;

    auto& slot = slots[(size_t) handle];
    const auto state = slot.state.load();

    // First stop the other threads: no send or callback is under way once the lock is
    // taken, and none starts afterwards. The two locks are never held together.
    if (state == sendingSlot)
    {
        const juce::SpinLock::ScopedLockType producer (slot.producerLock);
        slot.state.store (namedSlot);
    }
    else if (state == receivingSlot)
    {
        ReceiveCallback old;
        {
            const std::lock_guard<std::mutex> guard (receiveLock);
            slot.state.store (namedSlot);
            old = std::move (slot.callback);
            slot.callback = nullptr;
        }
    }
    else
    {
        return;
    }

    // Then wait until the process callback no longer looks at the port.
    const bool unused = waitForProcessCyclesToEnd();
    auto* port = slot.port.exchange (nullptr);
    slot.sendQueue.store (nullptr);

    if (unused)
    {
        if (port != nullptr && client != nullptr && ! serverGone.load())
            jack_port_unregister (client, port);
        slot.sendQueueStorage.reset();
    }
    else if (slot.sendQueueStorage != nullptr)
    {
        // A cycle that hangs might still read the queue; the port goes with the client.
        retiredQueues.push_back (std::move (slot.sendQueueStorage));
    }
}

void JackPortKit::removePort (int portIndex)
{
    if (! isValidIndex (portIndex))
        return;
    auto& slot = slots[(size_t) portIndex];
    if (slot.state.load() == sendingSlot || slot.state.load() == receivingSlot)
        disconnect (portIndex);
    if (slot.state.load() == namedSlot)
    {
        slot.name = {};
        slot.state.store (freeSlot);
    }
}

void JackPortKit::portRegistrationCallback (jack_port_id_t, int, void* kit)
{
    static_cast<JackPortKit*> (kit)->foreignPortsChanged();
}

void JackPortKit::portRenameCallback (jack_port_id_t, const char*, const char*, void* kit)
{
    static_cast<JackPortKit*> (kit)->foreignPortsChanged();
}

void JackPortKit::clientRegistrationCallback (const char*, int, void* kit)
{
    static_cast<JackPortKit*> (kit)->foreignPortsChanged();
}

void JackPortKit::foreignPortsChanged()
{
    foreignSourcesChanged.store (true);
    const std::lock_guard<std::mutex> guard (foreignSourcesListenerLock);
    if (foreignSourcesListener != nullptr)
        foreignSourcesListener();
}

void JackPortKit::setForeignSourcesListener (std::function<void()> listener)
{
    const std::lock_guard<std::mutex> guard (foreignSourcesListenerLock);
    foreignSourcesListener = std::move (listener);
}

juce::StringArray JackPortKit::getForeignMidiSources()
{
    if (serverGone.load() || client == nullptr)
        return {};

    const std::lock_guard<std::mutex> guard (foreignSourcesLock);
    // Cleared before asking: a notification that comes while the list is read asks again.
    if (! foreignSourcesChanged.exchange (false))
        return foreignSources;

    juce::StringArray result;
    if (const char** names = jack_get_ports (client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput))
    {
        for (auto** name = names; *name != nullptr; ++name)
        {
            auto* port = jack_port_by_name (client, *name);
            if (port != nullptr && jack_port_is_mine (client, port) == 0)
                result.add (juce::String::fromUTF8 (*name));
        }
        jack_free (names);
    }
    foreignSources = result;
    return result;
}

bool JackPortKit::connectSource (const juce::String& sourcePort, int portIndex)
{
    if (! isValidIndex (portIndex) || serverGone.load() || client == nullptr)
        return false;
    auto& slot = slots[(size_t) portIndex];
    auto* port = slot.port.load();
    if (slot.state.load() != receivingSlot || port == nullptr)
        return false;

    const auto result = jack_connect (client, sourcePort.toRawUTF8(), jack_port_name (port));
    return result == 0 || result == EEXIST;
}

juce::String JackPortKit::getFullPortName (int portIndex) const
{
    if (! isValidIndex (portIndex) || serverGone.load())
        return {};
    auto* port = slots[(size_t) portIndex].port.load();
    return port != nullptr ? juce::String::fromUTF8 (jack_port_name (port)) : juce::String();
}

//==============================================================================
int JackPortKit::processCallback (jack_nframes_t numFrames, void* kit)
{
    return static_cast<JackPortKit*> (kit)->process (numFrames);
}

void JackPortKit::shutdownCallback (jack_status_t, const char*, void* kit)
{
    auto& self = *static_cast<JackPortKit*> (kit);
    self.serverGone.store (true);
    const std::lock_guard<std::mutex> guard (self.serverGoneLock);
    if (self.onServerGone != nullptr)
        self.onServerGone();
}

int JackPortKit::process (jack_nframes_t numFrames)
{
    processCyclesStarted.fetch_add (1);

    CycleTimes cycle (client, numFrames);
    // Taken before any queue is looked at: a send whose bit comes later is seen next cycle.
    std::array<juce::uint64, maxPorts / portsPerWord> waiting {};
    for (size_t w = 0; w < waiting.size(); ++w)
        waiting[w] = portsWaiting[w].exchange (0);

    bool received = false;
    const auto used = numSlotsUsed.load();
    for (int i = 0; i < used; ++i)
    {
        auto& slot = slots[(size_t) i];
        const auto state = slot.state.load();
        if (state == sendingSlot)
            writeQueuedEvents (i, slot, cycle, (waiting[(size_t) (i / portsPerWord)] >> (i % portsPerWord) & 1) != 0);
        else if (state == receivingSlot)
            received = readIncomingEvents (i, slot, cycle) || received;
    }

    if (received)
        sem_post (&receiveSignal);

    processCyclesEnded.fetch_add (1);
    return 0;
}

const JackCycleTiming& JackPortKit::CycleTimes::get() noexcept
{
    if (! read)
    {
        // Reads JACK's shared timing; no system call.
        read = true;
        timing.numFrames = numFrames;
        jack_nframes_t firstFrame = 0;
        float periodUsecs = 0.0f;
        if (jack_get_cycle_times (client, &firstFrame, &timing.startUsecs, &timing.nextUsecs, &periodUsecs) != 0)
            timing.startUsecs = timing.nextUsecs = 0;
    }
    return timing;
}

void JackPortKit::writeQueuedEvents (int slotIndex, Slot& slot, CycleTimes& cycle, bool anyWaiting)
{
    auto* port = slot.port.load (std::memory_order_acquire);
    if (port == nullptr)
        return;
    auto* buffer = jack_port_get_buffer (port, cycle.getNumFrames());
    if (buffer == nullptr)
        return;

    auto* queue = anyWaiting ? slot.sendQueue.load (std::memory_order_acquire) : nullptr;
    if (queue == nullptr)
    {
        jack_midi_clear_buffer (buffer);
        return;
    }

    fillJackMidiBuffer (
        *queue, buffer, cycle.getNumFrames(),
        [&] (const MidiByteRing::Header& h) {
            const auto& timing = cycle.get();
            return timing.isValid() ? timing.placeOnePeriodAfter ((jack_time_t) h.time) : CyclePlacement::at (0);
        },
        [this] { droppedSends.fetch_add (1, std::memory_order_relaxed); },
        [this] (const jack_midi_data_t*, size_t, jack_nframes_t, bool late) {
            if (late)
                lateSends.fetch_add (1, std::memory_order_relaxed);
        });
    if (! queue->isEmpty())
        markWaiting (slotIndex);
}

bool JackPortKit::readIncomingEvents (int slotIndex, Slot& slot, CycleTimes& cycle)
{
    auto* port = slot.port.load (std::memory_order_acquire);
    if (port == nullptr)
        return false;
    auto* buffer = jack_port_get_buffer (port, cycle.getNumFrames());
    if (buffer == nullptr)
        return false;

    const auto tag = makeTag (slotIndex, slot.generation.load());
    bool queued = false;
    const auto count = jack_midi_get_event_count (buffer);
    if (count > 0)
        receivedEvents.fetch_add (count, std::memory_order_relaxed);
    for (juce::uint32 i = 0; i < count; ++i)
    {
        jack_midi_event_t event;
        if (jack_midi_event_get (&event, buffer, i) != 0)
            continue;
        // 0: no moment known, the receive thread takes the time of delivery.
        const auto& timing = cycle.get();
        const auto moment = timing.isValid() ? (juce::int64) timing.timeOfFrame (event.time) : 0;
        if (event.size == 0 || event.size > (size_t) maxEventBytes || ! receiveQueue.push (tag, event.buffer, event.size, moment))
        {
            droppedReceives.fetch_add (1, std::memory_order_relaxed);
            continue;
        }
        queued = true;
    }
    return queued;
}

void JackPortKit::receiveLoop()
{
    juce::Thread::setCurrentThreadName (receiveThreadName);
    // What is played in is meant for the moment of its frame, and the engine counts from
    // the present once that has gone: a receive thread that a loaded machine keeps waiting
    // makes the note late. It sleeps while nothing arrives, so it may ask for a real-time
    // priority, below the tick thread's that sends; without the right to it, it keeps its
    // normal priority.
    sched_param param {};
    param.sched_priority = juce::jlimit (sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO), receivePriority);
    pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
    std::array<juce::uint8, maxEventBytes> event {};

    for (;;)
    {
        while (sem_wait (&receiveSignal) != 0 && errno == EINTR)
        {
        }
        if (receiveThreadShouldExit.load())
            return;

        MidiByteRing::Header header;
        while (receiveQueue.peek (header))
        {
            receiveQueue.pop (event.data());
            deliver (header, event.data());
        }
    }
}

void JackPortKit::deliver (const MidiByteRing::Header& header, const juce::uint8* data)
{
    const auto slotIndex = (int) (header.tag & ((1u << slotBits) - 1));
    if (! isValidIndex (slotIndex))
        return;

    const auto moment = header.time != 0 ? fromJackTime ((jack_time_t) header.time) : std::chrono::steady_clock::now();
    auto& slot = slots[(size_t) slotIndex];
    const std::lock_guard<std::mutex> guard (receiveLock);
    if (slot.state.load() != receivingSlot || makeTag (slotIndex, slot.generation.load()) != header.tag
        || slot.callback == nullptr)
        return;
    slot.callback (data, header.size, moment);
}

bool JackPortKit::waitForProcessCyclesToEnd()
{
    // A cycle that started before the port's state changed has been counted as started by
    // now (both are sequentially consistent); once as many have ended, none of them runs.
    const auto started = processCyclesStarted.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    while (processCyclesEnded.load() < started)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}
