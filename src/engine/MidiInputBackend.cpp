/*
 * Adapts the framework's MIDI inputs to the backend interface. Opened devices are wrapped so the
 * engine can start and stop them through the base type. On Linux, a watch on the ALSA sequencer
 * node decides whether devices are listed at all, and reports the node coming or going through the
 * change listener.
 */
#include "engine/MidiInputBackend.h"

namespace
{
class JuceOpenInput : public MidiInputBackend::OpenInput
{
public:
    explicit JuceOpenInput (std::unique_ptr<juce::MidiInput> d) : device (std::move (d)) {}
    // Stops delivery before the owned device is destroyed, so no callback runs while it is torn
    // down.
    ~JuceOpenInput() override { device->stop(); }
    void start() override { device->start(); }
    void stop() override { device->stop(); }

private:
    std::unique_ptr<juce::MidiInput> device;
};
} // namespace

// On Linux the framework's inputs are the ALSA sequencer's; without the sequencer's device
// it would find none, after reading the sound system's whole configuration again.
JuceMidiInputBackend::JuceMidiInputBackend()
    : sequencer (juce::File ("/dev/snd/seq"), [this] {
          // The watch may fire before any listener is set or after it is cleared with nullptr, so
          // an empty listener is skipped.
          if (onChange != nullptr)
              onChange();
      })
{}

bool JuceMidiInputBackend::systemHasMidiInputs() const
{
#if JUCE_LINUX
    return sequencer.exists();
#else
    return true;
#endif
}

bool JuceMidiInputBackend::needsPolling()
{
    return systemHasMidiInputs();
}

void JuceMidiInputBackend::setChangeListener (std::function<void()> listener)
{
    onChange = std::move (listener);
}

juce::StringArray JuceMidiInputBackend::getDeviceNames()
{
    juce::StringArray names;
    if (! systemHasMidiInputs())
        return names;
    for (const auto& d : juce::MidiInput::getAvailableDevices())
        names.add (d.name);
    return names;
}

std::unique_ptr<MidiInputBackend::OpenInput> JuceMidiInputBackend::open (const juce::String& name, juce::MidiInputCallback& callback)
{
    // Tries each device of that name in turn and returns the first that opens; no match, or every
    // open failing, gives nullptr.
    for (const auto& d : juce::MidiInput::getAvailableDevices())
        if (d.name == name)
            if (auto device = juce::MidiInput::openDevice (d.identifier, &callback))
                return std::make_unique<JuceOpenInput> (std::move (device));
    return nullptr;
}
