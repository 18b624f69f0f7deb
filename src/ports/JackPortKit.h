#pragma once

#include "ports/JackCycleTiming.h"
#include "ports/MidiByteRing.h"
#include "ports/VirtualPortKit.h"

#include <jack/types.h>
#include <semaphore.h>

#include <array>
#include <functional>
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

    Every message is sent with its moment, and leaves at the frame of that moment one
    period later (mapped with JACK's own cycle times), so what the engine sends within a
    period keeps its spacing instead of bunching at the start of the next cycle. The
    latency is one period, always; a message whose frame has gone by the time its cycle is
    written (a late sender) leaves at the next cycle's first frame, in order, and is
    counted. Received events carry the moment of their frame the same way.

    When the server goes away the program carries on: sends are dropped and counted, and
    releasing the ports and the kit still returns. reopen() joins a server that is there
    again and registers every connected port anew under its old name; nothing of the dead
    client is touched after that. */
class JackPortKit final : public VirtualPortKit
{
public:
    static constexpr int maxPorts = 128;
    /** Longest event sent or received; longer ones (a huge system-exclusive dump) are dropped. */
    static constexpr int maxEventBytes = 4096;
    /** Per sending port: about 7000 three-byte messages can wait for their cycle. */
    static constexpr size_t sendQueueBytes = 128 * 1024;
    /** Shared by all receiving ports. */
    static constexpr size_t receiveQueueBytes = 256 * 1024;
    /** The names of JACK's process thread of the client and of the kit's receive thread
        (Linux takes at most 15 characters). */
    static constexpr const char* processThreadName = "jack process";
    static constexpr const char* receiveThreadName = "jack receive";
    /** The real-time priority the receive thread asks for (SCHED_FIFO), when allowed. */
    static constexpr int receivePriority = 60;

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
    void send (Handle handle, const juce::uint8* data, int numBytes, SteadyTime moment) override;
    /** Unregisters the JACK port once no process cycle uses it any more. */
    void disconnect (Handle handle) override;
    void removePort (int portIndex) override;
    juce::uint64 getNumDroppedSends() const override { return droppedSends.load (std::memory_order_relaxed); }
    juce::uint64 getNumDroppedReceives() const override { return droppedReceives.load (std::memory_order_relaxed); }
    juce::uint64 getNumLateSends() const override { return lateSends.load (std::memory_order_relaxed); }

    /** The client's name as the server gave it: the one asked for, or with a suffix when a
        client of that name already exists. */
    juce::String getClientName() const;

    /** False once the server has shut down or gone. Any thread. */
    bool isServerRunning() const noexcept { return ! serverGone.load(); }

    /** Called once when the server shuts down or goes, on a JACK thread (with a lock held
        that setting the function takes too, so it never runs after being replaced). The
        function must only post work elsewhere. Message thread. */
    void setOnServerGone (std::function<void()> onGone);

    /** After the server went: closes the dead client (its ports with it, never touched
        again), joins a server that is running now under the name first asked for,
        registers every connected port again with its name and direction, and starts.
        Messages queued before the server went are dropped. Receiving ports keep their
        callbacks; connections to other clients are not made again. True when the kit runs
        (also when the server never went); false while no server accepts the client.
        Message thread. */
    bool reopen();

    /** The MIDI outputs of the other JACK clients, as "client:port"; our own are left out.
        The server is asked again only after it told of ports or clients that came, went
        or were renamed, so asking again costs nothing while nothing changes. */
    juce::StringArray getForeignMidiSources();

    /** Sets what is called, on JACK's notification thread, when ports or clients came, went
        or were renamed, so that getForeignMidiSources() may answer differently (nullptr: nothing).
        Once this returns, the one set before is no longer called. */
    void setForeignSourcesListener (std::function<void()> listener);

    /** Connects another client's MIDI output to one of our receiving ports. */
    bool connectSource (const juce::String& sourcePort, int portIndex);

    /** Events taken from JACK on receiving ports, delivered or not. Any thread. */
    juce::uint64 getNumReceivedEvents() const noexcept { return receivedEvents.load (std::memory_order_relaxed); }

    /** "client:port" of a connected port, or empty. */
    juce::String getFullPortName (int portIndex) const;

    /** A moment near the present on JACK's clock (microseconds), and back: both clocks are
        read at the call. Any thread but JACK's process thread (the client must be open). */
    static jack_time_t toJackTime (SteadyTime moment) noexcept;
    static SteadyTime fromJackTime (jack_time_t usecs) noexcept;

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

    JackPortKit (jack_client_t* client, const juce::String& requestedName);
    bool start();
    /** Opens a client without starting a server and without libjack's complaints. */
    static jack_client_t* openClient (const juce::String& name);

    /** Called on JACK's process thread. */
    static int processCallback (jack_nframes_t numFrames, void* kit);
    /** Called on a JACK thread when the server shuts down. */
    static void shutdownCallback (jack_status_t code, const char* reason, void* kit);
    /** Called on JACK's notification thread when a port comes, goes or is renamed. */
    static void portRegistrationCallback (jack_port_id_t, int, void* kit);
    static void portRenameCallback (jack_port_id_t, const char*, const char*, void* kit);
    /** Called there when a client comes or goes. A client that stops is told of as ports
        that go while they are still listed; they are freed when it closes, which is told
        of only as the client going. */
    static void clientRegistrationCallback (const char*, int, void* kit);
    void foreignPortsChanged();

    /** The cycle's times, read from JACK only when an event needs them: a cycle with
        nothing to send or receive (every cycle of an idle program) does no more than clear
        the outputs. Process thread. */
    class CycleTimes
    {
    public:
        CycleTimes (jack_client_t* c, jack_nframes_t frames) noexcept : client (c), numFrames (frames) {}
        jack_nframes_t getNumFrames() const noexcept { return numFrames; }
        /** Not valid when JACK cannot tell them: then everything goes at the first frame. */
        const JackCycleTiming& get() noexcept;

    private:
        jack_client_t* client;
        jack_nframes_t numFrames;
        bool read = false;
        JackCycleTiming timing;
    };

    /** Called on JACK's process thread. */
    int process (jack_nframes_t numFrames);
    /** Called on JACK's process thread: clears the port's buffer and, when the port has
        messages waiting, writes those that are due. */
    void writeQueuedEvents (int slotIndex, Slot& slot, CycleTimes& cycle, bool anyWaiting);
    /** Called on JACK's process thread; true when anything was queued for the receive thread. */
    bool readIncomingEvents (int slotIndex, Slot& slot, CycleTimes& cycle);

    /** The kit's receive thread. */
    void receiveLoop();
    /** Called on the kit's receive thread. */
    void deliver (const MidiByteRing::Header& header, const juce::uint8* data);

    /** Waits (bounded) until every process cycle that may have seen a port's old state has
        ended; false if one seems stuck. */
    bool waitForProcessCyclesToEnd();

    bool isValidIndex (int index) const noexcept { return index >= 0 && index < maxPorts; }

    // Null between closing a dead server's client and joining the next server.
    jack_client_t* client = nullptr;
    const juce::String requestedName;
    std::array<Slot, maxPorts> slots;
    std::atomic<int> numSlotsUsed { 0 };

    // One bit per sending port that may have messages waiting: set by every send after its
    // push, taken by the process cycle and set again while some are not yet due. An idle
    // cycle then reads two words instead of every port's queue (each on pages of its own).
    static constexpr int portsPerWord = 64;
    std::array<std::atomic<juce::uint64>, maxPorts / portsPerWord> portsWaiting {};
    void markWaiting (int slotIndex) noexcept
    {
        portsWaiting[(size_t) (slotIndex / portsPerWord)].fetch_or (juce::uint64 (1) << (slotIndex % portsPerWord));
    }

    std::atomic<bool> serverGone { false };
    // Set by the server's port notifications; the list of other clients' outputs is read
    // again only then.
    std::atomic<bool> foreignSourcesChanged { true };
    std::mutex foreignSourcesLock;
    juce::StringArray foreignSources;
    std::mutex foreignSourcesListenerLock;
    std::function<void()> foreignSourcesListener;
    std::mutex serverGoneLock;
    std::function<void()> onServerGone;
    std::atomic<juce::uint64> processCyclesStarted { 0 }, processCyclesEnded { 0 };
    std::atomic<juce::uint64> droppedSends { 0 }, droppedReceives { 0 }, receivedEvents { 0 }, lateSends { 0 };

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
