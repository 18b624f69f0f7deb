#include "ports/JackPortKit.h"

#include "ports/JackMidiRingDrain.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/thread.h>
#include <pthread.h>

#include <cerrno>
#include <chrono>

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

std::unique_ptr<JackPortKit> JackPortKit::open (const juce::String& clientName)
{
    // Without a server libjack explains at length why it cannot connect; that is the
    // normal case of a machine without JACK, not an error worth printing.
    jack_set_error_function (ignoreJackMessage);
    jack_status_t status {};
    auto* client = jack_client_open (clientName.toRawUTF8(), JackNoStartServer, &status);
    jack_set_error_function (nullptr);

    if (client == nullptr)
        return nullptr;

    std::unique_ptr<JackPortKit> kit (new JackPortKit (client));
    if (! kit->start())
        return nullptr;
    return kit;
}

JackPortKit::JackPortKit (jack_client_t* c) : client (c)
{
    sem_init (&receiveSignal, 0, 0);
    receiveThread = std::thread ([this] { receiveLoop(); });
}

bool JackPortKit::start()
{
    jack_set_process_callback (client, processCallback, this);
    jack_on_info_shutdown (client, shutdownCallback, this);
    if (jack_activate (client) != 0)
        return false;
    // The thread that runs the process callback, named so that it can be told apart from
    // the program's own threads (for example when counting what wakes in an idle program).
    pthread_setname_np (jack_client_thread_id (client), processThreadName);
    return true;
}

JackPortKit::~JackPortKit()
{
    // With the server gone the client cannot be deactivated any more; closing it still
    // frees what libjack holds for it.
    if (! serverGone.load())
        jack_deactivate (client);
    jack_client_close (client);

    receiveThreadShouldExit.store (true);
    sem_post (&receiveSignal);
    receiveThread.join();
    sem_destroy (&receiveSignal);
}

juce::String JackPortKit::getClientName() const
{
    return juce::String::fromUTF8 (jack_get_client_name (client));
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
    if (! isValidIndex (portIndex) || serverGone.load())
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

void JackPortKit::send (Handle handle, const juce::uint8* data, int numBytes)
{
    if (! isValidIndex (handle) || data == nullptr || numBytes <= 0 || numBytes > maxEventBytes || serverGone.load())
    {
        droppedSends.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    auto& slot = slots[(size_t) handle];
    const juce::SpinLock::ScopedLockType producer (slot.producerLock);
    auto* queue = slot.sendQueue.load (std::memory_order_acquire);
    if (slot.state.load() != sendingSlot || queue == nullptr || ! queue->push (0, data, (size_t) numBytes))
        droppedSends.fetch_add (1, std::memory_order_relaxed);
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
        if (port != nullptr && ! serverGone.load())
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

juce::StringArray JackPortKit::getForeignMidiSources()
{
    juce::StringArray result;
    if (serverGone.load())
        return result;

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
    return result;
}

bool JackPortKit::connectSource (const juce::String& sourcePort, int portIndex)
{
    if (! isValidIndex (portIndex) || serverGone.load())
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
    if (! isValidIndex (portIndex))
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
    static_cast<JackPortKit*> (kit)->serverGone.store (true);
}

int JackPortKit::process (jack_nframes_t numFrames)
{
    processCyclesStarted.fetch_add (1);

    bool received = false;
    const auto used = numSlotsUsed.load();
    for (int i = 0; i < used; ++i)
    {
        auto& slot = slots[(size_t) i];
        const auto state = slot.state.load();
        if (state == sendingSlot)
            writeQueuedEvents (slot, numFrames);
        else if (state == receivingSlot)
            received = readIncomingEvents (i, slot, numFrames) || received;
    }

    if (received)
        sem_post (&receiveSignal);

    processCyclesEnded.fetch_add (1);
    return 0;
}

void JackPortKit::writeQueuedEvents (Slot& slot, jack_nframes_t numFrames)
{
    auto* port = slot.port.load (std::memory_order_acquire);
    auto* queue = slot.sendQueue.load (std::memory_order_acquire);
    if (port == nullptr || queue == nullptr)
        return;

    auto* buffer = jack_port_get_buffer (port, numFrames);
    if (buffer == nullptr)
        return;
    fillJackMidiBuffer (
        *queue, buffer, [this] { droppedSends.fetch_add (1, std::memory_order_relaxed); }, [] (const jack_midi_data_t*, size_t) {});
}

bool JackPortKit::readIncomingEvents (int slotIndex, Slot& slot, jack_nframes_t numFrames)
{
    auto* port = slot.port.load (std::memory_order_acquire);
    if (port == nullptr)
        return false;
    auto* buffer = jack_port_get_buffer (port, numFrames);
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
        if (event.size == 0 || event.size > (size_t) maxEventBytes || ! receiveQueue.push (tag, event.buffer, event.size))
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
    juce::Thread::setCurrentThreadName ("Partivox JACK receive");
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
            deliver (header.tag, event.data(), header.size);
        }
    }
}

void JackPortKit::deliver (juce::uint32 tag, const juce::uint8* data, int numBytes)
{
    const auto slotIndex = (int) (tag & ((1u << slotBits) - 1));
    if (! isValidIndex (slotIndex))
        return;

    auto& slot = slots[(size_t) slotIndex];
    const std::lock_guard<std::mutex> guard (receiveLock);
    if (slot.state.load() != receivingSlot || makeTag (slotIndex, slot.generation.load()) != tag || slot.callback == nullptr)
        return;
    slot.callback (data, numBytes);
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
