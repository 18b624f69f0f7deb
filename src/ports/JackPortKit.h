#pragma once

#include "ports/MidiByteRing.h"
#include "ports/VirtualPortKit.h"

#include <jack/types.h>
#include <semaphore.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

/** Virtual ports as MIDI ports of one JACK client, so that other programs see
    "Partivox:Partivox Port 01" and so on.

    The process callback only moves bytes: it writes each sending port's queued messages
    into the cycle's buffer, in order, and copies every event that arrived on a receiving
    port into one receive queue. A thread of the kit waits on a semaphore that the process
    callback posts and hands those events to the ports' callbacks, so the engine never runs
    on JACK's thread. Sending never blocks: the bytes go into a lock-free queue per port;
    a tiny spin lock keeps two sending threads apart and is never touched by the process
    callback.

    When the server goes away the program carries on: sends are dropped and counted, and
    releasing the ports and the kit still returns. */
class JackPortKit final : public VirtualPortKit
{
public:
    static constexpr int maxPorts = 128;
    /** Longest event sent or received; longer ones (a huge system-exclusive dump) are dropped. */
    static constexpr int maxEventBytes = 4096;
    /** Per sending port: about 7000 three-byte messages can wait for the next cycle. */
    static constexpr size_t sendQueueBytes = 64 * 1024;
    /** Shared by all receiving ports. */
    static constexpr size_t receiveQueueBytes = 256 * 1024;
    /** The name the JACK process thread carries once the kit has started. */
    static constexpr const char* processThreadName = "jack process";

    /** Joins the running JACK server as a client of that name, never starting a server;
        nullptr when no server runs. Message thread. */
    static std::unique_ptr<JackPortKit> open (const juce::String& clientName);

    /** Closes the client; every port goes with it. Message thread. */
    ~JackPortKit() override;

    juce::String getKitName() const override { return "JACK"; }
    bool isAvailable() const override { return isServerRunning(); }
    int findPort (const juce::String& name) override;
    int addPort (const juce::String& name) override;
    /** Registers the JACK port: a MIDI output for sending, a MIDI input for receiving. */
    Handle connect (int portIndex, Mode mode, ReceiveCallback callback) override;
    /** Any thread: the delayed-message thread, the message thread. */
    void send (Handle handle, const juce::uint8* data, int numBytes) override;
    /** Unregisters the JACK port once no process cycle uses it any more. */
    void disconnect (Handle handle) override;
    void removePort (int portIndex) override;
    juce::uint64 getNumDroppedSends() const override { return droppedSends.load (std::memory_order_relaxed); }
    juce::uint64 getNumDroppedReceives() const override { return droppedReceives.load (std::memory_order_relaxed); }

    /** The client's name as the server gave it: the one asked for, or with a suffix when a
        client of that name already exists. */
    juce::String getClientName() const;

    /** False once the server has shut down or gone. Any thread. */
    bool isServerRunning() const noexcept { return ! serverGone.load(); }

    /** The MIDI outputs of the other JACK clients, as "client:port"; our own are left out. */
    juce::StringArray getForeignMidiSources();

    /** Connects another client's MIDI output to one of our receiving ports. */
    bool connectSource (const juce::String& sourcePort, int portIndex);

    /** Events taken from JACK on receiving ports, delivered or not. Any thread. */
    juce::uint64 getNumReceivedEvents() const noexcept { return receivedEvents.load (std::memory_order_relaxed); }

    /** "client:port" of a connected port, or empty. */
    juce::String getFullPortName (int portIndex) const;

private:
    enum SlotState
    {
        freeSlot,
        namedSlot,
        sendingSlot,
        receivingSlot
    };

    struct Slot
    {
        std::atomic<int> state { freeSlot };
        std::atomic<jack_port_t*> port { nullptr };
        std::atomic<MidiByteRing*> sendQueue { nullptr };
        // Changes with every receiving connection, so that events still queued for an
        // earlier connection of the slot are not handed to a later one.
        std::atomic<juce::uint32> generation { 0 };
        juce::SpinLock producerLock;

        // Message thread only.
        juce::String name;
        std::unique_ptr<MidiByteRing> sendQueueStorage;

        // Guarded by the kit's receiveLock.
        ReceiveCallback callback;
    };

    explicit JackPortKit (jack_client_t* client);
    bool start();

    /** Called on JACK's process thread. */
    static int processCallback (jack_nframes_t numFrames, void* kit);
    /** Called on a JACK thread when the server shuts down. */
    static void shutdownCallback (jack_status_t code, const char* reason, void* kit);

    /** Called on JACK's process thread. */
    int process (jack_nframes_t numFrames);
    /** Called on JACK's process thread. */
    void writeQueuedEvents (Slot& slot, jack_nframes_t numFrames);
    /** Called on JACK's process thread; true when anything was queued for the receive thread. */
    bool readIncomingEvents (int slotIndex, Slot& slot, jack_nframes_t numFrames);

    /** The kit's receive thread. */
    void receiveLoop();
    /** Called on the kit's receive thread. */
    void deliver (juce::uint32 tag, const juce::uint8* data, int numBytes);

    /** Waits (bounded) until every process cycle that may have seen a port's old state has
        ended; false if one seems stuck. */
    bool waitForProcessCyclesToEnd();

    bool isValidIndex (int index) const noexcept { return index >= 0 && index < maxPorts; }

    jack_client_t* client = nullptr;
    std::array<Slot, maxPorts> slots;
    std::atomic<int> numSlotsUsed { 0 };

    std::atomic<bool> serverGone { false };
    std::atomic<juce::uint64> processCyclesStarted { 0 }, processCyclesEnded { 0 };
    std::atomic<juce::uint64> droppedSends { 0 }, droppedReceives { 0 }, receivedEvents { 0 };

    MidiByteRing receiveQueue { receiveQueueBytes };
    sem_t receiveSignal;
    std::atomic<bool> receiveThreadShouldExit { false };
    std::mutex receiveLock;
    std::thread receiveThread;

    // Queues of connections whose port a stuck process cycle might still read: kept
    // until the kit goes instead of being freed under it.
    std::vector<std::unique_ptr<MidiByteRing>> retiredQueues;

    JUCE_DECLARE_NON_COPYABLE (JackPortKit)
};
