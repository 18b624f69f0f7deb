/*
 * Creates the program's fixed set of sending ports and one receiving loopback port on a virtual
 * port kit, then routes sends by port number to the kit's handles. The constructor reuses ports
 * that already exist by name, connects them in order, and stops at the first one that fails. The
 * destructor disconnects every handle it holds. Loopback events become messages and go, under a
 * lock shared with setLoopbackTarget, to the target set there.
 */
#include "ports/MidiPorts.h"

#include "ports/IncomingMidiBytes.h"
#include "timing/DelayedMessageQueue.h"

#include <iostream>

juce::String MidiPorts::getOutputPortName (int portIndex)
{
    // Port numbers are one-based and padded to two digits: index 0 gives "Port 01", and index 11
    // gives "Port 12".
    return getApplicationName() + " Port " + juce::String (portIndex + 1).paddedLeft ('0', 2);
}

MidiPorts::MidiPorts (VirtualPortKit& k) : kit (k)
{
    if (! kit.isAvailable())
        return;

    outputPorts.reserve ((size_t) numOutputPorts);

    // A port is added only when none of that name exists yet, so a port left from before is reused
    // rather than doubled.
    for (int p = 0; p < numOutputPorts; ++p)
        if (kit.findPort (getOutputPortName (p)) < 0)
            kit.addPort (getOutputPortName (p));

    if (kit.findPort (getLoopbackPortName()) < 0)
        kit.addPort (getLoopbackPortName());

    for (int p = 0; p < numOutputPorts; ++p)
    {
        const auto index = kit.findPort (getOutputPortName (p));
        const auto handle = index >= 0 ? kit.connect (index, VirtualPortKit::Mode::send, {}) : VirtualPortKit::noHandle;
        if (handle == VirtualPortKit::noHandle)
        {
            // A port that cannot be used is taken away again; the ports after it stay
            // unconnected, so port numbers never shift.
            if (index >= 0)
                kit.removePort (index);
            // Returning here also skips connecting the loopback port.
            return;
        }
        outputPorts.push_back (handle);
    }

    const auto loopbackIndex = kit.findPort (getLoopbackPortName());
    if (loopbackIndex >= 0)
        loopbackPort = kit.connect (loopbackIndex, VirtualPortKit::Mode::receive,
                                    [this] (const juce::uint8* data, int numBytes, SteadyTime moment) {
                                        receiveLoopback (data, numBytes, moment);
                                    });
}

MidiPorts::~MidiPorts()
{
    std::cout << "Shutting down 1\n" << std::flush;
    for (const auto handle : outputPorts)
        kit.disconnect (handle);

    std::cout << "Shutting down 2\n" << std::flush;
    if (loopbackPort != VirtualPortKit::noHandle)
        kit.disconnect (loopbackPort);

    std::cout << "Shutting down 3\n" << std::flush;
}

void MidiPorts::sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment)
{
    // An index beyond the connected ports, such as 5 when only 3 connected, is counted as a
    // dropped send, because outputPorts stops at the first port that failed.
    if (portIndex < 0 || portIndex >= getNumConnectedPorts())
    {
        droppedSends.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    kit.send (outputPorts[(size_t) portIndex], data, numBytes, moment);
}

void MidiPorts::setLoopbackTarget (std::function<bool()> isEnabled, std::function<void (const juce::MidiMessage&)> onMessage)
{
    const std::lock_guard<std::mutex> guard (loopbackTargetLock);
    loopbackEnabled = std::move (isEnabled);
    onLoopbackMessage = std::move (onMessage);
}

void MidiPorts::receiveLoopback (const juce::uint8* data, int numBytes, SteadyTime moment)
{
    // Bytes that do not form a valid message are counted and dropped before the lock is taken.
    const auto message = IncomingMidiBytes::toMessage (data, numBytes, IncomingMidiBytes::toTimeStamp (moment));
    if (! message.has_value())
    {
        malformedLoopbackEvents.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    const std::lock_guard<std::mutex> guard (loopbackTargetLock);
    // Calling the target with the lock held keeps setLoopbackTarget from replacing it during the
    // call. An unset target or a disabled one drops the event.
    if (loopbackEnabled != nullptr && onLoopbackMessage != nullptr && loopbackEnabled())
    {
        // What the engine queues for it is meant for the event's own moment.
        const DelayedMessageQueue::EventTimeScope eventTime (moment);
        onLoopbackMessage (*message);
    }
}
