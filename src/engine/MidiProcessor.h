#pragma once

#include "timing/QueueOwner.h"
#include "timing/DelayedMessageQueue.h"
#include "engine/MidiInputBackend.h"
#include "engine/MonoStage.h"
#include "engine/PolyStage.h"
#include "engine/QuickLoadTarget.h"
#include "keyboard/HeldNotes.h"
#include "matrix/MatrixModel.h"
#include "engine/OutputPortSink.h"
#include "settings/InputDeviceListModel.h"
#include "settings/SettingsModel.h"
#include "settings/SwitchesModel.h"
#include "timing/MessageThreadTicker.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <bitset>
#include <mutex>

/** The hub of the MIDI engine. Every incoming message passes processIncomingMidiMessage:
    it is counted, checked against power and bypass, moved to channel 1 and routed by mode
    and poly range to the mono follower, the poly allocator or an active split column.
    What the stages produce comes back through sendFromRow, passes the row's plugins and
    is queued for the row's port; the delayed-message queue sends it.

    It also keeps the list of input devices, opens the ones the user ticks, remembers
    which notes went to which port so it can silence them, and carries out a quick-load
    change that had to wait until every key and the sustain pedal are up. */
class MidiProcessor : public juce::MidiInputCallback, public QueueOwner
{
public:
    static constexpr int numPorts = 32;

    struct Context
    {
        SettingsModel& settings;
        MatrixModel& matrix;
        SwitchesModel& switches;
        HeldNotes& keyboard;
        InputDeviceListModel& inputs;
        MidiInputBackend& inputBackend;
        OutputPortSink& outputs;
        DelayedMessageQueue& timer;
    };

    /** Message thread. Starts the once-a-second device poll. */
    explicit MidiProcessor (Context context);
    ~MidiProcessor() override;

    /** The quick-load slots, once they exist. Message thread. */
    void setQuickLoadTarget (QuickLoadTarget* target) { quickLoad.store (target); }

    /** Called when the list of available input devices changed. Message thread. */
    std::function<void()> onInputDevicesChanged;
    /** True while the devices that vanish went with their server (JACK gone), so their
        ticks are kept for their return. Unset: never. Message thread. */
    std::function<bool()> areVanishingInputsComingBack;
    /** Called when a ticked input device could not be opened. Message thread. */
    std::function<void()> onInputOpenFailed;

    /** Called on a MIDI input thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    /** The single entry of every incoming message. Called on an input thread or the port
        kit's receive thread. */
    void processIncomingMidiMessage (const juce::MidiMessage& message);

    /** A voice stage's output for a row: plugins, then the row's port. Any engine thread. */
    void sendFromRow (juce::MidiMessage& message, int row);

    /** The row's output without its plugins: a plugin's own messages go here (see
        MatrixModel::onPluginOutput). Any engine thread or the message thread. */
    void sendRowOutput (const juce::MidiMessage& message, int row);

    /** Queues a message for a port index (note-offs after the analysis time). Any engine thread. */
    void sendToPort (const juce::MidiMessage& message, int portIndex);

    /** Silences every note sent since the last silencing, on every port, at once (not
        through the queue). Message thread. */
    void sendAllNotesOff();

    /** Ends every sound: the voice stages forget their notes, what is still queued for the
        ports (note-offs after the analysis time, humanized copies for later rows) is
        dropped, and every note sent is silenced at once. Message thread. */
    void silence();

    /** Posts the check for a waiting quick-load slot to the message thread. Any thread. */
    void changePresetDelayed();

    /** Follows the number of active voices: mono for one, poly otherwise. Message thread. */
    void recomputeMode();

    /** Loopback input on or off; read by the port kit's receive thread. Any thread. */
    void setLoopbackEnabled (bool enabled) { loopbackEnabled.store (enabled); }
    bool isLoopbackEnabled() const noexcept { return loopbackEnabled.load(); }

    /** Opens and closes inputs to match the device list's ticks. Message thread. */
    void applyInputSelection();

    /** Reads the devices present now; notifies when the list changed. An open device that
        is no longer there is closed and its held notes forgotten. Message thread, once a
        second. */
    void pollInputDevices();

    /** Forgets the held notes and the sustain pedal (here and on the keyboard) and the voice
        stages' notes, silences every port, and lets a slot waiting for the keys load at
        once: for when note-offs can no longer come (a device removed, the ports made again)
        or must not be waited for (power off, bypass). Message thread. */
    void releaseHeldNotes();

    int getMode() const noexcept { return mode.load(); }
    int getHeldNoteCount() const noexcept { return keyboard.heldNoteCount.load(); }
    int getSustainValue() const noexcept { return sustainValue.load(); }
    const juce::StringArray& getAvailableInputs() const noexcept { return availableInputs; }
    /** Ticked inputs that went with their server and are opened again when it is back. */
    const juce::StringArray& getInputsToReopen() const noexcept { return inputsToReopen; }
    bool isInputOpen (const juce::String& name) const;

    MonoStage& getMonoStage() noexcept { return mono; }
    PolyStage& getPolyStage() noexcept { return poly; }

    /** The distinct data bytes sent to a port since its last silencing, in order. */
    std::vector<int> getSentNotes (int portIndex);

private:
    void sendToRows (Humanizer& humanizer, const juce::MidiMessage& m, const std::vector<int>& rows);
    /** Sends to the rows of a split column (-1 or 8) through the humanizer. */
    void sendToSplit (Humanizer& humanizer, const juce::MidiMessage& m, int splitVoice);
    void endCheck();
    /** The queue's callback for port messages: sends on the port, with the moment the
        message is meant for. Called on the scheduler thread with the queue lock held. */
    void deliverToPort (juce::MidiMessage& message, int portIndex);
    /** Runs the job on the message thread later, unless this processor has gone by then.
        Any thread. */
    void postWhileAlive (std::function<void()> job);

    struct SentNotes
    {
        std::array<juce::uint8, 128> order {};
        int count = 0;
        std::bitset<128> present;
        // The channels the port was sent channel messages on (bypass passes every channel).
        std::bitset<16> channels;
    };

    struct OpenInput
    {
        juce::String name;
        std::unique_ptr<MidiInputBackend::OpenInput> device;
    };

    SettingsModel& settings;
    MatrixModel& matrix;
    SwitchesModel& switches;
    HeldNotes& keyboard;
    InputDeviceListModel& inputs;
    MidiInputBackend& inputBackend;
    OutputPortSink& outputs;
    DelayedMessageQueue& timer;
    const EngineClock& clock; // the queue's
    std::atomic<QuickLoadTarget*> quickLoad { nullptr };

    std::atomic<bool> loopbackEnabled { false };
    juce::StringArray availableInputs;
    std::vector<OpenInput> openInputs;
    // Ticked devices that went with their server, to be ticked again when they return.
    juce::StringArray inputsToReopen;
    std::atomic<int> mode { 0 };
    MonoStage mono;
    PolyStage poly;
    std::atomic<int> sustainValue { 0 };

    std::atomic<bool> presetJobPosted { false };

    std::mutex sentNotesLock;
    std::array<SentNotes, numPorts> sentNotes;

    /** The once-a-second look at the device list, while the backend needs it (the framework
        offers no notification). */
    std::unique_ptr<MessageThreadTicker> devicePoll;
    bool devicePollRunning = true;
    std::atomic<bool> inputListChangePosted { false };

    // Keeps posted jobs from touching a processor that has gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (MidiProcessor)
};
