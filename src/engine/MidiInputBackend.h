#pragma once

#include "engine/DeviceNodeWatch.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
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

    /** Whether the list can change without the backend saying so through its change
        listener; the engine then looks at it once a second. */
    virtual bool needsPolling() { return true; }

    /** Sets what is called when the list may have changed, on any thread (nullptr: nothing).
        A backend that learns of no change never calls it. */
    virtual void setChangeListener (std::function<void()>) {}

    /** Opens the named device, or returns nullptr when it is missing or cannot be opened. */
    virtual std::unique_ptr<OpenInput> open (const juce::String& name, juce::MidiInputCallback& callback) = 0;
};

/** The framework's MIDI inputs. The framework tells of no change, so they are polled while
    the system can have any; on Linux that is while the ALSA sequencer's device exists, which
    is watched, not looked for. */
class JuceMidiInputBackend : public MidiInputBackend
{
public:
    JuceMidiInputBackend();

    juce::StringArray getDeviceNames() override;
    std::unique_ptr<OpenInput> open (const juce::String& name, juce::MidiInputCallback& callback) override;
    bool needsPolling() override;
    void setChangeListener (std::function<void()> listener) override;

private:
    bool systemHasMidiInputs() const;

    std::function<void()> onChange;
    DeviceNodeWatch sequencer;
};
