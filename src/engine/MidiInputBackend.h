#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The MIDI input devices the engine can open: the framework's inputs, and with JACK the
    outputs of other JACK clients. Tests substitute their own. Message thread. */
class MidiInputBackend
{
public:
    /** An opened device; delivers to its callback on a thread of its own once started. */
    class OpenInput
    {
    public:
        virtual ~OpenInput() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
    };

    virtual ~MidiInputBackend() = default;

    /** Names of the devices present now. */
    virtual juce::StringArray getDeviceNames() = 0;

    /** Opens the named device, or returns nullptr when it is missing or cannot be opened. */
    virtual std::unique_ptr<OpenInput> open (const juce::String& name, juce::MidiInputCallback& callback) = 0;
};

/** The framework's MIDI inputs. */
class JuceMidiInputBackend : public MidiInputBackend
{
public:
    juce::StringArray getDeviceNames() override;
    std::unique_ptr<OpenInput> open (const juce::String& name, juce::MidiInputCallback& callback) override;
};
