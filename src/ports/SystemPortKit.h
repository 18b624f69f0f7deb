#pragma once

#include "ports/VirtualPortKit.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

/** Virtual ports as the framework's own virtual MIDI devices (the ALSA sequencer on
    Linux, CoreMIDI on macOS), for machines without a JACK server. */
class SystemPortKit final : public VirtualPortKit
{
public:
    static constexpr int maxPorts = 64;

    /** Tries once whether the system can make a virtual device at all. Message thread. */
    explicit SystemPortKit (const juce::String& applicationName);
    ~SystemPortKit() override;

    juce::String getKitName() const override { return "System"; }
    bool isAvailable() const override { return available; }
    int findPort (const juce::String& name) override;
    int addPort (const juce::String& name) override;
    /** Creates the virtual device: an output for sending, an input for receiving. */
    Handle connect (int portIndex, Mode mode, ReceiveCallback callback) override;
    /** Sends at once; the framework's virtual devices take no time. Any thread: the
        delayed-message thread, the message thread. */
    void send (Handle handle, const juce::uint8* data, int numBytes, SteadyTime moment) override;
    void disconnect (Handle handle) override;
    void removePort (int portIndex) override;
    juce::uint64 getNumDroppedSends() const override { return droppedSends.load (std::memory_order_relaxed); }
    juce::uint64 getNumDroppedReceives() const override { return 0; }
    juce::uint64 getNumLateSends() const override { return 0; }

private:
    /** Passes what a virtual input device receives to the port's callback, as arrived now. */
    struct Receiver final : public juce::MidiInputCallback
    {
        /** Called on the framework's MIDI input thread. */
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

        ReceiveCallback callback;
    };

    struct Slot
    {
        juce::String name;
        bool inUse = false;
        // The framework's output is not safe to send on from two threads at once.
        std::mutex sendLock;
        std::unique_ptr<juce::MidiOutput> output;
        std::unique_ptr<juce::MidiInput> input;
        std::unique_ptr<Receiver> receiver;
    };

    bool isValidIndex (int index) const noexcept { return index >= 0 && index < maxPorts; }

    bool available = false;
    std::array<Slot, maxPorts> slots;
    std::atomic<juce::uint64> droppedSends { 0 };

    JUCE_DECLARE_NON_COPYABLE (SystemPortKit)
};
