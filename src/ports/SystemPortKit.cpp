/*
 * Implements virtual ports on the framework's own MIDI devices, using a fixed table of slots in
 * which a port's index is also its handle. addPort only claims a free slot for a name. connect
 * then makes that slot's output or input device, and disconnect and removePort undo these steps in
 * reverse. Each slot's send lock guards only its output pointer, so a send from any thread either
 * finds a whole device or counts a drop.
 */
#include "ports/SystemPortKit.h"

// The test device is a temporary that is destroyed at the end of this statement, so only whether
// it could be made is kept.
SystemPortKit::SystemPortKit (const juce::String& applicationName)
{
    // The only way to learn whether virtual devices work is to make one.
    available = juce::MidiOutput::createNewDevice (applicationName) != nullptr;
}

SystemPortKit::~SystemPortKit()
{
    for (int i = 0; i < maxPorts; ++i)
        disconnect (i);
}

int SystemPortKit::findPort (const juce::String& name)
{
    for (int i = 0; i < maxPorts; ++i)
        if (slots[(size_t) i].inUse && slots[(size_t) i].name == name)
            return i;
    return -1;
}

int SystemPortKit::addPort (const juce::String& name)
{
    if (! available || name.isEmpty())
        return -1;
    // A name that is already held returns its slot, so adding the same name twice yields one port.
    if (const auto existing = findPort (name); existing >= 0)
        return existing;

    for (int i = 0; i < maxPorts; ++i)
    {
        auto& slot = slots[(size_t) i];
        if (! slot.inUse)
        {
            slot.inUse = true;
            slot.name = name;
            return i;
        }
    }
    return -1;
}

VirtualPortKit::Handle SystemPortKit::connect (int portIndex, Mode mode, ReceiveCallback callback)
{
    if (! isValidIndex (portIndex))
        return noHandle;
    auto& slot = slots[(size_t) portIndex];
    // Either mode needs a slot that was added and is not yet connected.
    if (! slot.inUse || slot.output != nullptr || slot.input != nullptr)
        return noHandle;

    if (mode == Mode::send)
    {
        auto output = juce::MidiOutput::createNewDevice (slot.name);
        if (output == nullptr)
            return noHandle;
        // Installing the device under the lock means a concurrent send sees either null or the
        // complete device.
        const std::lock_guard<std::mutex> guard (slot.sendLock);
        slot.output = std::move (output);
        return portIndex;
    }

    // The receiver must exist before the input device, which is given its address. If the device
    // cannot be made, the receiver is freed on return.
    auto receiver = std::make_unique<Receiver>();
    receiver->callback = std::move (callback);
    auto input = juce::MidiInput::createNewDevice (slot.name, receiver.get());
    if (input == nullptr)
        return noHandle;
    input->start();
    slot.receiver = std::move (receiver);
    slot.input = std::move (input);
    return portIndex;
}

void SystemPortKit::send (Handle handle, const juce::uint8* data, int numBytes, SteadyTime)
{
    if (! isValidIndex (handle) || data == nullptr || numBytes <= 0)
    {
        droppedSends.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    auto& slot = slots[(size_t) handle];
    const std::lock_guard<std::mutex> guard (slot.sendLock);
    if (slot.output == nullptr)
    {
        droppedSends.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    slot.output->sendMessageNow (juce::MidiMessage (data, numBytes));
}

void SystemPortKit::disconnect (Handle handle)
{
    if (! isValidIndex (handle))
        return;
    auto& slot = slots[(size_t) handle];

    if (slot.input != nullptr)
    {
        // Deleting the device takes the framework's callback lock, so once it is gone the
        // receiver is not running and can go too.
        slot.input->stop();
        slot.input.reset();
        slot.receiver.reset();
    }

    std::unique_ptr<juce::MidiOutput> output;
    {
        const std::lock_guard<std::mutex> guard (slot.sendLock);
        // The device is destroyed when this local goes out of scope, after the lock is released. A
        // send waiting on the lock then finds null and counts a drop.
        output = std::move (slot.output);
    }
}

void SystemPortKit::removePort (int portIndex)
{
    if (! isValidIndex (portIndex))
        return;
    disconnect (portIndex);
    slots[(size_t) portIndex].inUse = false;
    slots[(size_t) portIndex].name = {};
}

// The moment is taken as now, on arrival, not from the message's own timestamp.
void SystemPortKit::Receiver::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (callback != nullptr)
        callback (message.getRawData(), message.getRawDataSize(), std::chrono::steady_clock::now());
}
