#pragma once

#include "engine/MidiInputBackend.h"
#include "ports/JackPortKit.h"

/** The input devices when the program runs on JACK: the framework's MIDI inputs and the
    MIDI outputs of the other JACK clients, listed as "client:port". Opening a JACK source
    gives it an input port of our own on the program's JACK client, connected to it; its
    events reach the callback on the kit's receive thread, never on JACK's, as soon as they
    arrive, each with the moment of its frame as its timestamp (seconds of the steady
    clock, see IncomingMidiBytes::toTimeStamp). Message thread. */
class JackMidiInputBackend final : public MidiInputBackend
{
public:
    /** Without a JACK kit only the framework's inputs are offered. The kit must outlive this
        backend and every input it opened. */
    explicit JackMidiInputBackend (JackPortKit* jackKit);
    ~JackMidiInputBackend() override;

    juce::StringArray getDeviceNames() override;
    std::unique_ptr<OpenInput> open (const juce::String& name, juce::MidiInputCallback& callback) override;
    /** JACK tells of its changes; only the framework's inputs may need looking at. */
    bool needsPolling() override { return framework.needsPolling(); }
    void setChangeListener (std::function<void()> listener) override;

private:
    JuceMidiInputBackend framework;
    JackPortKit* jack = nullptr;
    int nextInputNumber = 1;
};
