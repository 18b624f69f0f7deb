#include "ports/JackMidiInputBackend.h"

#include "ports/IncomingMidiBytes.h"
#include "ports/MidiPorts.h"
#include "timing/DelayedMessageQueue.h"

#include <alsa/asoundlib.h>
#include <atomic>

namespace
{
/** One of our JACK input ports, listening to one source. */
class JackOpenInput final : public MidiInputBackend::OpenInput
{
public:
    JackOpenInput (JackPortKit& k, int index, juce::MidiInputCallback& c) : kit (k), portIndex (index), callback (c) {}

    ~JackOpenInput() override
    {
        // Once disconnected the callback is not running, so nothing can reach a gone object.
        kit.disconnect (handle);
        kit.removePort (portIndex);
    }

    bool connectTo (const juce::String& source)
    {
        handle =
            kit.connect (portIndex, VirtualPortKit::Mode::receive,
                         [this] (const juce::uint8* data, int numBytes, SteadyTime moment) { receive (data, numBytes, moment); });
        return handle != VirtualPortKit::noHandle && kit.connectSource (source, portIndex);
    }

    void start() override { running.store (true); }
    void stop() override { running.store (false); }

private:
    /** Called on the kit's receive thread. The message carries its frame's moment. */
    void receive (const juce::uint8* data, int numBytes, SteadyTime moment)
    {
        if (! running.load())
            return;
        if (const auto message = IncomingMidiBytes::toMessage (data, numBytes, IncomingMidiBytes::toTimeStamp (moment)))
        {
            // What the engine queues for it is meant for the event's own moment.
            const DelayedMessageQueue::EventTimeScope eventTime (moment);
            callback.handleIncomingMidiMessage (nullptr, *message);
        }
    }

    JackPortKit& kit;
    const int portIndex;
    juce::MidiInputCallback& callback;
    VirtualPortKit::Handle handle = VirtualPortKit::noHandle;
    std::atomic<bool> running { false };
};
} // namespace

namespace
{
/** The device list is read once a second; on a machine without an ALSA sequencer the
    library would print the same open failure to stderr every time. The failure itself is
    handled (no framework inputs are listed), so its text is not needed. */
extern "C" void ignoreAlsaError (const char*, int, const char*, int, const char*, ...) {}
} // namespace

JackMidiInputBackend::JackMidiInputBackend (JackPortKit* jackKit) : jack (jackKit)
{
    snd_lib_error_set_handler (ignoreAlsaError);
}

JackMidiInputBackend::~JackMidiInputBackend()
{
    if (jack != nullptr)
        jack->setForeignSourcesListener (nullptr);
}

void JackMidiInputBackend::setChangeListener (std::function<void()> listener)
{
    if (jack != nullptr)
        jack->setForeignSourcesListener (listener);
    framework.setChangeListener (std::move (listener));
}

juce::StringArray JackMidiInputBackend::getDeviceNames()
{
    auto names = framework.getDeviceNames();
    if (jack != nullptr)
        names.addArray (jack->getForeignMidiSources());
    return names;
}

std::unique_ptr<MidiInputBackend::OpenInput> JackMidiInputBackend::open (const juce::String& name, juce::MidiInputCallback& callback)
{
    if (auto device = framework.open (name, callback))
        return device;

    if (jack == nullptr || ! jack->getForeignMidiSources().contains (name))
        return nullptr;

    juce::String portName;
    do
        portName = MidiPorts::getApplicationName() + " Input " + juce::String (nextInputNumber++);
    while (jack->findPort (portName) >= 0);

    const auto index = jack->addPort (portName);
    if (index < 0)
        return nullptr;

    auto input = std::make_unique<JackOpenInput> (*jack, index, callback);
    if (! input->connectTo (name))
        return nullptr;
    return input;
}
