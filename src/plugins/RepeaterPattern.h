#pragma once

#include "plugins/RowPlugin.h"
#include "timing/DelayedMessageQueue.h"
#include "timing/QueueOwner.h"

#include <array>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

/** A Repeater's settings. */
struct RepeaterSettings
{
    static constexpr int maxSteps = 32;
    static constexpr int minTempo = 1;
    static constexpr int maxTempo = 999;
    static constexpr double minNoteLength = 0.01;
    static constexpr double maxNoteLength = 0.99;

    enum class NoteValue
    {
        quarter,
        eighth,
        sixteenth
    };

    enum class Modifier
    {
        straight,
        triplets,
        dotted
    };

    struct Step
    {
        bool on = true;
        /** 0..1; 0.5 plays the key's own velocity. */
        double velocity = 0.5;
    };

    /** The tempo as typed or loaded: a plain decimal number of 1..999 bpm (see isTempoText).
        Presets keep it as it is written. */
    juce::String tempo { "120" };
    /** 1..32. */
    int numSteps = 8;
    /** The first numSteps play; the others keep their velocity for when they come back. */
    std::array<Step, maxSteps> steps {};
    NoteValue noteValue = NoteValue::quarter;
    Modifier modifier = Modifier::straight;
    /** The part of a step that a repetition sounds, 0.01..0.99. */
    double noteLength = 0.8;
    /** How a repetition's velocity is found: from the key's velocity, or from the last value
        of the velocity controller (the two exclude each other; both off leaves it as is). */
    bool velocityByKey = true;
    bool velocityByController = false;
    /** Each repetition's velocity is also sent as the output controller's value. */
    bool stepOutput = false;
    /** Controller numbers; none while the field is empty. */
    std::optional<int> velocityController, outputController;

    /** True for a tempo the plugin can run at: a plain decimal number of 1..999. Anything
        else (empty text, 0, letters) would give an endless or zero step. */
    static bool isTempoText (const juce::String& text);
};

/** Turns held keys into a rhythmic pattern: while a key is held its note plays again on
    every step of a sequence of up to 32 steps, each of which can be silent and has its own
    velocity. The step length follows the tempo and the note value; the note length is a
    fraction of the step.

    The pattern swallows the keys' Note On and Note Off and plays the repetitions from the
    delayed-message queue, so its timing is the engine clock's. The settings belong to the
    message thread; every change is copied into atomics, which are all that the engine's
    threads read. The held keys and the step position share one lock, which is never held
    while a message is queued or emitted: the queue calls back into the pattern with its
    own lock held, so holding ours while queueing would invert the lock order. */
class RepeaterPattern : public RowPlugin, public QueueOwner
{
public:
    static constexpr const char* typeNameText = "Repeater";
    static constexpr int maxSteps = RepeaterSettings::maxSteps;

    /** Message thread. The tempo is the initial tempo (120 when it is not 1..999). */
    RepeaterPattern (int rowIndex, int tempo, DelayedMessageQueue& timer);
    /** Leaves the queue and ends the notes the pattern left sounding. Message thread. */
    ~RepeaterPattern() override;

    /** Message thread: receives the integer tempo after a tempo edit (setTempo). */
    std::function<void (int)> onTempoChanged;

    //==============================================================================
    // The settings. Message thread; each setter is an edit (see RowPlugin::onChanged).

    const RepeaterSettings& getSettings() const noexcept { return settings; }
    /** Takes every setting; a tempo that isTempoText refuses keeps the current one, and the
        other values are kept within their ranges. */
    void setSettings (const RepeaterSettings& newSettings);

    /** A tempo edit: refused (false, nothing changes, nobody is told) unless isTempoText;
        otherwise onTempoChanged hears the integer tempo. */
    bool setTempo (const juce::String& text);
    /** The tempo every Repeater shares, set from another Repeater's edit: shown at once,
        without onTempoChanged or onChanged. Refused like setTempo. */
    bool applySharedTempo (const juce::String& text);
    /** 1..32; a step that goes away keeps its velocity for when it comes back, and a step
        that comes back is on. */
    void setNumSteps (int n);
    void setStepOn (int step, bool on);
    void setStepVelocity (int step, double velocity);
    void setNoteValue (RepeaterSettings::NoteValue value);
    void setModifier (RepeaterSettings::Modifier modifier);
    void setNoteLength (double length);
    /** Turns one velocity mode on and the other off. */
    void setVelocityMode (bool byController);
    void setStepOutput (bool on);
    void setVelocityController (std::optional<int> number);
    void setOutputController (std::optional<int> number);

    /** In this order: BPM, NumSteps, Step_<i>_State and Step_<i>_Velocity for each step,
        Division, DivisionMod, NoteLength, VelViaVelButton, VelViaCCButton, CCVelOutButton,
        VelViaCCEditor, CCVelOutEditor. */
    ParamList getParams() const override;
    /** Reads the list by position, ignoring the names; what it does not reach reads as
        empty text. */
    void setParams (const ParamList& list) override;

    //==============================================================================
    // Playing.

    /** Called on an engine thread (input, voice timer or delayed-message thread). */
    bool processMessage (juce::MidiMessage& message) override;

    /** Step length in milliseconds, recomputed from the current settings. Any thread. */
    float updateStepLength();
    float getStepLengthMs() const noexcept { return stepLengthMs.load(); }
    /** The step the first held key plays next. Any thread. */
    int getCurrentStep();

    /** The queue's callback. Called on the delayed-message thread with the queue's lock held. */
    void onRepeatTick (juce::MidiMessage& message, int row);

    /** Echoes a note's velocity (0 for anything but a sounding Note On) as a controller
        message, when the output controller is set. Any engine thread. */
    void sendStepCC (const juce::MidiMessage& message);

private:
    /** Engine-side copies of the settings, written on the message thread only. */
    struct Mirror
    {
        std::atomic<double> tempo { 120.0 };
        std::atomic<int> noteValue { 0 };
        std::atomic<int> modifier { 0 };
        std::atomic<double> noteLength { 0.8 };
        std::atomic<bool> velocityByKey { true };
        std::atomic<bool> velocityByController { false };
        std::atomic<bool> stepOutput { false };
        /** Controller numbers; noNumber while there is none. */
        std::atomic<juce::int64> velocityController { noNumber };
        std::atomic<juce::int64> outputController { noNumber };
        std::array<std::atomic<bool>, maxSteps> stepOn {};
        std::array<std::atomic<float>, maxSteps> stepVelocity {};
    };

    static constexpr juce::int64 noNumber = std::numeric_limits<juce::int64>::min();

    /** Keeps the values in range, publishes them to the engine and tells the listeners. */
    void apply (RepeaterSettings next, bool reportChange);
    /** Grows or shrinks the step sequence of `s` to n steps by the rule of setNumSteps. */
    static void resizeSteps (RepeaterSettings& s, int n);
    /** Copies the settings that the engine reads. Message thread. */
    void publish();

    /** The velocity byte of a repetition, or `unchanged` when neither velocity mode is on. */
    int velocityFor (int note, float stepVelocity, int unchanged) const;
    /** Queues one message of this pattern; delays measured from a tick are adjusted to the
        queue's rule that the running tick is the first of a delay queued from a callback. */
    void queue (const juce::MidiMessage& message, int delayMs);
    void queueFromTick (const juce::MidiMessage& message, int delayMs) { queue (message, delayMs + 1); }
    static int truncatedMs (double ms);

    DelayedMessageQueue& timer;
    RepeaterSettings settings;
    Mirror mirror;
    std::atomic<int> numSteps { 0 };
    std::atomic<float> stepLengthMs { 500.0f };

    /** Guards heldKeys and currentStep. */
    std::mutex playLock;
    std::vector<int> heldKeys;
    int currentStep = 0;

    std::array<std::atomic<float>, 128> keyVelocities {};
    std::atomic<int> controllerVelocityValue { 0 };

    /** Notes this pattern has started and not yet ended, per channel and note; only the
        delayed-message thread touches them, and the destructor once it has left the queue. */
    std::array<juce::uint16, 16 * 128> sounding {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepeaterPattern)
};
