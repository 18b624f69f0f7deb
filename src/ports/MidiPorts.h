#pragma once

#include "engine/OutputPortSink.h"
#include "ports/VirtualPortKit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

/** The program's 32 output ports "Partivox Port 01" … "Partivox Port 32" and its loopback
    input "Partivox Loopback", made on a port kit. Ports that exist already are reused, so
    building them twice is harmless. The outputs are connected in order; the first one that
    fails is removed and the rest stay unconnected, and the loopback is connected only when
    all 32 outputs are. Without a usable kit there are no ports and every send is dropped. */
class MidiPorts final : public OutputPortSink
{
public:
    static constexpr int numOutputPorts = 32;

    /** "Partivox": the owner of every port, and the start of every port name. */
    static juce::String getApplicationName() { return "Partivox"; }
    /** "Partivox Port 01" for index 0 … "Partivox Port 32" for index 31. */
    static juce::String getOutputPortName (int portIndex);
    static juce::String getLoopbackPortName() { return getApplicationName() + " Loopback"; }

    /** Makes and connects the ports. The kit must outlive this object. Message thread. */
    explicit MidiPorts (VirtualPortKit& kit);

    /** Disconnects every port, saying so on standard output. Message thread. */
    ~MidiPorts() override;

    /** Any thread. */
    int getNumConnectedPorts() const override { return (int) outputPorts.size(); }

    /** Sends one complete message on output port portIndex, meant for `moment` (see
        VirtualPortKit::send); dropped (and counted) when that port is not connected. Called
        on the delayed-message thread and, for all-notes-off, on the message thread; never
        blocks. */
    void sendToPort (int portIndex, const juce::uint8* data, int numBytes, SteadyTime moment) override;

    bool isLoopbackConnected() const noexcept { return loopbackPort != VirtualPortKit::noHandle; }

    /** Where loopback input goes: onLoopbackMessage gets each message while isEnabled()
        returns true, on the kit's receive thread, as soon as it arrives; its timestamp is
        the moment of the event (IncomingMidiBytes::toTimeStamp), and what the engine queues
        during the call is meant for that moment (DelayedMessageQueue::EventTimeScope).
        Replacing the pair (or clearing it with empty functions) waits for a delivery under
        way, so after it returns the old ones are not called any more. Message thread. */
    void setLoopbackTarget (std::function<bool()> isEnabled, std::function<void (const juce::MidiMessage&)> onLoopbackMessage);

    /** Sends to a port index that has no connected port. Any thread. */
    juce::uint64 getNumDroppedSends() const noexcept { return droppedSends.load (std::memory_order_relaxed); }
    /** Loopback events whose bytes do not form one complete message. Any thread. */
    juce::uint64 getNumMalformedLoopbackEvents() const noexcept { return malformedLoopbackEvents.load (std::memory_order_relaxed); }

private:
    /** Called on the kit's receive thread. */
    void receiveLoopback (const juce::uint8* data, int numBytes, SteadyTime moment);

    VirtualPortKit& kit;
    // One handle per connected output, in port order; written only while constructing.
    std::vector<VirtualPortKit::Handle> outputPorts;
    VirtualPortKit::Handle loopbackPort = VirtualPortKit::noHandle;

    std::mutex loopbackTargetLock;
    std::function<bool()> loopbackEnabled;
    std::function<void (const juce::MidiMessage&)> onLoopbackMessage;

    std::atomic<juce::uint64> droppedSends { 0 };
    std::atomic<juce::uint64> malformedLoopbackEvents { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiPorts)
};
