#pragma once

#include "timing/EngineClock.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The virtual MIDI endpoints the program publishes for other applications: what the
    port set-up needs of a port kit, and nothing more.

    A port is first added by name (which only reserves the name in the kit), then connected
    once, either for sending (other applications see a MIDI source of that name) or for
    receiving (they see a MIDI destination). Ports and connections are made and released on
    one thread, the one that builds the ports (the message thread); sending may happen on any
    thread and never blocks. */
class VirtualPortKit
{
public:
    enum class Mode
    {
        send = 1,
        receive = 2
    };

    /** A connected port; negative means "not connected". */
    using Handle = int;
    static constexpr Handle noHandle = -1;

    /** Gets one complete MIDI event's bytes as they arrived, and the moment the event was
        meant for: with JACK the time of its frame, otherwise when it arrived. Called on the
        kit's receive thread, never on a real-time thread; the bytes are valid only during
        the call. */
    using ReceiveCallback = std::function<void (const juce::uint8* data, int numBytes, SteadyTime moment)>;

    virtual ~VirtualPortKit() = default;

    /** A short name for logs: "JACK", "System" or "None". */
    virtual juce::String getKitName() const = 0;

    /** True when virtual ports can be made at all. */
    virtual bool isAvailable() const = 0;

    /** The index of the port with this name, or a negative value when there is none. */
    virtual int findPort (const juce::String& name) = 0;

    /** Adds a port with this name (or finds the one that has it) and returns its index;
        negative when the kit has no room or is unavailable. */
    virtual int addPort (const juce::String& name) = 0;

    /** Connects a port for sending or receiving; the callback is used only for receiving.
        Returns the handle, or noHandle on failure. A port is connected at most once at a time. */
    virtual Handle connect (int portIndex, Mode mode, ReceiveCallback callback) = 0;

    /** Queues one complete MIDI message on a sending port, meant for `moment`. A kit that
        keeps time (JACK) writes it at the frame of that moment one period later, a constant
        latency, so messages keep their spacing; one whose frame has gone by then leaves at
        the first frame of the next cycle, in order, and is counted late. Other kits send at
        once. Messages on one port always leave in the order they were sent. Dropped (and
        counted) when the handle is not connected for sending, the message is empty or too
        long, or the queue is full. Any thread; never blocks on the receive side or the
        real-time thread. */
    virtual void send (Handle handle, const juce::uint8* data, int numBytes, SteadyTime moment) = 0;

    /** Ends a connection. When it returns the port's receive callback is not running and
        will not run again, and nothing more is sent on it. */
    virtual void disconnect (Handle handle) = 0;

    /** Forgets a port (it must not be connected any more). */
    virtual void removePort (int portIndex) = 0;

    /** Messages not sent: unconnected handle, bad size, full queue or vanished server. Any thread. */
    virtual juce::uint64 getNumDroppedSends() const = 0;

    /** Received events not delivered: too large, or the receive queue was full. Any thread. */
    virtual juce::uint64 getNumDroppedReceives() const = 0;

    /** Messages that left later than their moment asked for (see send). Any thread. */
    virtual juce::uint64 getNumLateSends() const = 0;

    /** The kit the program runs with: JACK when a JACK server is already running (one is
        never started), else the system's virtual MIDI when it can make ports, else none
        (which is said once on standard output). Message thread, at start-up. */
    static std::unique_ptr<VirtualPortKit> createDefault (const juce::String& applicationName);
};
