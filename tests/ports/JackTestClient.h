#pragma once

#include "ports/JackMidiRingDrain.h"
#include "ports/MidiByteRing.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace partivox::test
{
/** Another program on the JACK graph, as the tests need one: it sends MIDI on its output
    ports and records what its input ports receive with the frame time of each event.
    Ports are added before activate(). A pass-through copies an input to an output within
    the same cycle, as the baseline for latency measurements. */
class JackTestClient
{
public:
    struct Event
    {
        /** The frame time: the cycle's first frame plus the offset. */
        juce::uint32 frame = 0;
        /** The frame within its cycle. */
        juce::uint32 offset = 0;
        /** The moment of that frame on JACK's clock (microseconds), as JACK mapped it in that
            cycle: a server that skipped cycles skipped frames, but not time. */
        juce::int64 usecs = 0;
        /** The length of its cycle on JACK's clock, as JACK mapped it (microseconds). */
        juce::int64 cycleUsecs = 0;
        std::vector<juce::uint8> bytes;
    };

    static constexpr int maxPorts = 8;

    /** Joins the running server under exactly this name. */
    explicit JackTestClient (const juce::String& name)
    {
        jack_status_t status {};
        client = jack_client_open (name.toRawUTF8(), (jack_options_t) (JackNoStartServer | JackUseExactName), &status);
    }

    ~JackTestClient() { close(); }

    bool isOpen() const noexcept { return client != nullptr; }

    int addOutput (const juce::String& portName) { return addPort (portName, JackPortIsOutput, outputs, numOutputs); }
    int addInput (const juce::String& portName) { return addPort (portName, JackPortIsInput, inputs, numInputs); }

    void setPassThrough (int inputIndex, int outputIndex)
    {
        passInput = inputIndex;
        passOutput = outputIndex;
    }

    bool activate()
    {
        if (client == nullptr)
            return false;
        jack_set_process_callback (client, processCallback, this);
        jack_set_xrun_callback (client, xrunCallback, this);
        return jack_activate (client) == 0;
    }

    /** Connects two ports by full name ("client:port"). */
    bool connect (const juce::String& from, const juce::String& to)
    {
        return client != nullptr && jack_connect (client, from.toRawUTF8(), to.toRawUTF8()) == 0;
    }

    juce::String fullName (const juce::String& portName) const
    {
        return juce::String::fromUTF8 (jack_get_client_name (client)) + ":" + portName;
    }

    /** Waits until the cycles see every port of this client connected. A connection made
        with jack_connect takes effect a cycle or more later; events sent before that are
        lost on the way, so tests wait for it before sending. */
    bool waitUntilConnected (int timeoutMs = 5000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        auto allSeen = [this] {
            for (int i = 0; i < numOutputs; ++i)
                if (! outputs[(size_t) i].connectedInCycle.load())
                    return false;
            for (int i = 0; i < numInputs; ++i)
                if (! inputs[(size_t) i].connectedInCycle.load())
                    return false;
            return true;
        };
        while (! allSeen())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    /** Queues one event; it leaves at frame 0 of a following cycle. False when the queue is full. */
    bool send (int outputIndex, const std::vector<juce::uint8>& bytes) { return sendAt (outputIndex, bytes, 0); }

    /** Queues one event for a frame of the next cycle that takes it (the last frame when the
        cycle is shorter). Events queued together in frame order leave in one cycle. */
    bool sendAt (int outputIndex, const std::vector<juce::uint8>& bytes, juce::uint32 frameInCycle)
    {
        return outputs[(size_t) outputIndex].queue->push (frameInCycle, bytes.data(), bytes.size());
    }

    /** Every event sent so far (since the last call), with the frame it left at. */
    std::vector<Event> takeSent() { return drain (sentLog); }

    /** Events received on an input since the last call to take or wait. */
    std::vector<Event> takeReceived (int inputIndex)
    {
        auto& port = inputs[(size_t) inputIndex];
        auto fresh = drain (*port.queue);
        port.pending.insert (port.pending.end(), fresh.begin(), fresh.end());
        return std::exchange (port.pending, {});
    }

    /** Waits until an input has received at least count events (or the time is up) and
        returns them all, removing them. */
    std::vector<Event> waitForReceived (int inputIndex, size_t count, int timeoutMs)
    {
        auto& port = inputs[(size_t) inputIndex];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        for (;;)
        {
            auto fresh = drain (*port.queue);
            port.pending.insert (port.pending.end(), fresh.begin(), fresh.end());
            if (port.pending.size() >= count || std::chrono::steady_clock::now() >= deadline)
                return std::exchange (port.pending, {});
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    /** Full names of the server's ports matching a pattern and flags. */
    juce::StringArray getPorts (const juce::String& pattern, const char* type, unsigned long flags) const
    {
        juce::StringArray result;
        if (const char** names = jack_get_ports (client, pattern.isEmpty() ? nullptr : pattern.toRawUTF8(), type, flags))
        {
            for (auto** n = names; *n != nullptr; ++n)
                result.add (juce::String::fromUTF8 (*n));
            jack_free (names);
        }
        return result;
    }

    jack_nframes_t getPeriod() const { return jack_get_buffer_size (client); }

    /** A moment of the steady clock on JACK's clock (microseconds), the two related by
        reading both now. Any thread but the process thread. */
    static juce::int64 jackTimeOf (std::chrono::steady_clock::time_point moment)
    {
        const auto steadyNow = std::chrono::steady_clock::now();
        const auto jackNow = (juce::int64) jack_get_time();
        return jackNow + std::chrono::duration_cast<std::chrono::microseconds> (moment - steadyNow).count();
    }

    /** Events too large for a cycle's buffer, or that did not fit the records. */
    juce::uint64 getNumLost() const { return lost.load(); }

    /** Cycles the server reported as late, in which a client may have missed its events. */
    int getNumXruns() const { return xruns.load(); }

    /** When the server reported them (JACK's clock, microseconds). */
    std::vector<juce::int64> getXrunTimes()
    {
        const std::lock_guard<std::mutex> guard (xrunLock);
        return xrunTimes;
    }

    /** Whether the server reported a late cycle between two moments on JACK's clock, give
        or take a cycle before and a little after (a report comes once the cycle is over). */
    bool hadXrunBetween (juce::int64 fromUsecs, juce::int64 toUsecs, juce::int64 cycleUsecs)
    {
        const std::lock_guard<std::mutex> guard (xrunLock);
        return std::any_of (xrunTimes.begin(), xrunTimes.end(),
                            [&] (juce::int64 t) { return t >= fromUsecs - cycleUsecs && t <= toUsecs + 2 * cycleUsecs + 5000; });
    }

    /** Stops taking part in the cycles without closing, as a program may before it quits. */
    bool deactivate() { return client != nullptr && jack_deactivate (client) == 0; }

    void close()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
            client = nullptr;
        }
    }

private:
    struct Port
    {
        jack_port_t* port = nullptr;
        std::unique_ptr<MidiByteRing> queue;
        std::vector<Event> pending;
        std::atomic<bool> connectedInCycle { false };
    };

    int addPort (const juce::String& portName, unsigned long flags, std::array<Port, maxPorts>& ports, int& count)
    {
        if (client == nullptr || count >= maxPorts)
            return -1;
        auto* port = jack_port_register (client, portName.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
        if (port == nullptr)
            return -1;
        ports[(size_t) count].port = port;
        ports[(size_t) count].queue = std::make_unique<MidiByteRing> (1 << 20);
        return count++;
    }

    static std::vector<Event> drain (MidiByteRing& ring)
    {
        std::vector<Event> events;
        MidiByteRing::Header header;
        while (ring.peek (header))
        {
            std::vector<juce::uint8> record (header.size);
            ring.pop (record.data());
            if (record.size() < sizeof (Timing))
                continue;
            Timing timing;
            std::memcpy (&timing, record.data(), sizeof (Timing));
            Event e;
            e.frame = header.tag;
            e.offset = timing.offset;
            e.usecs = timing.usecs;
            e.cycleUsecs = timing.cycleUsecs;
            e.bytes.assign (record.begin() + (std::ptrdiff_t) sizeof (Timing), record.end());
            events.push_back (std::move (e));
        }
        return events;
    }

    /** Called on a JACK thread, not the process thread. */
    static int xrunCallback (void* self)
    {
        auto* me = static_cast<JackTestClient*> (self);
        me->xruns.fetch_add (1);
        const std::lock_guard<std::mutex> guard (me->xrunLock);
        me->xrunTimes.push_back ((juce::int64) jack_get_time());
        return 0;
    }

    static int processCallback (jack_nframes_t numFrames, void* self)
    {
        static_cast<JackTestClient*> (self)->process (numFrames);
        return 0;
    }

    /** What a logged event's record carries before its bytes. */
    struct Timing
    {
        juce::uint32 offset;
        juce::int64 usecs, cycleUsecs;
    };

    /** Logs one event with its frame and timing; false when the log is full. Process thread. */
    bool log (MidiByteRing& ring, jack_nframes_t cycleStart, jack_nframes_t numFrames, jack_nframes_t offset,
              const juce::uint8* bytes, size_t size)
    {
        if (size + sizeof (Timing) > recordScratch.size())
            return false;
        const auto start = (juce::int64) jack_frames_to_time (client, cycleStart);
        const Timing timing { offset, (juce::int64) jack_frames_to_time (client, cycleStart + offset),
                              (juce::int64) jack_frames_to_time (client, cycleStart + numFrames) - start };
        std::memcpy (recordScratch.data(), &timing, sizeof (Timing));
        std::memcpy (recordScratch.data() + sizeof (Timing), bytes, size);
        return ring.push (cycleStart + offset, recordScratch.data(), size + sizeof (Timing));
    }

    void process (jack_nframes_t numFrames)
    {
        const auto cycleStart = jack_last_frame_time (client);

        for (int i = 0; i < numOutputs; ++i)
        {
            outputs[(size_t) i].connectedInCycle.store (jack_port_connected (outputs[(size_t) i].port) > 0);
            auto* buffer = jack_port_get_buffer (outputs[(size_t) i].port, numFrames);
            fillJackMidiBuffer (
                *outputs[(size_t) i].queue, buffer, numFrames,
                [] (const MidiByteRing::Header& h) { return CyclePlacement::at (h.tag); }, [this] { lost.fetch_add (1); },
                [&] (const jack_midi_data_t* bytes, size_t size, jack_nframes_t frame, bool)
                {
                    if (! log (sentLog, cycleStart, numFrames, frame, bytes, size))
                        lost.fetch_add (1);
                });
        }

        for (int i = 0; i < numInputs; ++i)
        {
            inputs[(size_t) i].connectedInCycle.store (jack_port_connected (inputs[(size_t) i].port) > 0);
            auto* buffer = jack_port_get_buffer (inputs[(size_t) i].port, numFrames);
            void* passBuffer = i == passInput && passOutput >= 0 ? jack_port_get_buffer (outputs[(size_t) passOutput].port, numFrames) : nullptr;
            const auto count = jack_midi_get_event_count (buffer);
            for (juce::uint32 e = 0; e < count; ++e)
            {
                jack_midi_event_t event;
                if (jack_midi_event_get (&event, buffer, e) != 0)
                    continue;
                if (passBuffer != nullptr)
                    jack_midi_event_write (passBuffer, event.time, event.buffer, event.size);
                if (! log (*inputs[(size_t) i].queue, cycleStart, numFrames, event.time, event.buffer, event.size))
                    lost.fetch_add (1);
            }
        }
    }

    jack_client_t* client = nullptr;
    std::array<Port, maxPorts> outputs, inputs;
    int numOutputs = 0, numInputs = 0;
    int passInput = -1, passOutput = -1;
    MidiByteRing sentLog { 1 << 22 };
    std::vector<juce::uint8> recordScratch = std::vector<juce::uint8> (MidiByteRing::maxRecordBytes);
    std::atomic<juce::uint64> lost { 0 };
    std::atomic<int> xruns { 0 };
    std::mutex xrunLock;
    std::vector<juce::int64> xrunTimes;

    JUCE_DECLARE_NON_COPYABLE (JackTestClient)
};
} // namespace partivox::test
