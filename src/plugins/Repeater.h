#pragma once

#include "looks/PluginLabelEditorLAF.h"
#include "looks/PluginLabelLAF.h"
#include "looks/SettingsSliderLAF.h"
#include "looks/StepSliderLAF.h"
#include "looks/TextButtonLAF.h"
#include "looks/ToggleButtonLAF.h"
#include "looks/VelViaCCLabelLAF.h"
#include "timing/QueueOwner.h"
#include "timing/DelayedMessageQueue.h"
#include "plugins/Plugin.h"
#include "plugins/PluginPresets.h"
#include "plugins/PlusMinusButton.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/** Turns held keys into a rhythmic pattern: while a key is held its note plays again on
    every step of a sequence of up to 32 steps, each of which can be silent and has its own
    velocity. The step length follows the tempo and the note value; the note length is a
    fraction of the step.

    The Repeater swallows the keys' Note On and Note Off and plays the repetitions from the
    delayed-message queue, so its timing is the engine clock's. The editor's widgets hold
    the settings; every change is copied into atomics, which are all that the engine's
    threads read. The held keys and the step position share one lock, which is never held
    while a message is queued or emitted: the queue calls back into the Repeater with its
    own lock held, so holding ours while queueing would invert the lock order. */
class Repeater : public Plugin,
                 public QueueOwner,
                 public juce::Button::Listener,
                 public juce::Slider::Listener,
                 private juce::Label::Listener
{
public:
    static constexpr const char* typeNameText = "Repeater";
    static constexpr int maxSteps = 32;
    static constexpr int minTempo = 1;
    static constexpr int maxTempo = 999;

    /** A step's on/off button, showing the step's number. */
    class CustomTextButton : public juce::ToggleButton
    {
    public:
        explicit CustomTextButton (int stepIndex);
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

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

    /** Message thread. The tempo is the initial text of the tempo field. */
    Repeater (int rowIndex, int tempo, DelayedMessageQueue& timer);
    ~Repeater() override;

    /** Message thread: receives the integer tempo after the user changed the tempo field. */
    std::function<void (int)> onTempoChanged;

    ParamList getParams() override;
    void setParams (ParamList& list) override;
    void paintPlugin (juce::Graphics&) override;
    void resizePlugin() override;
    /** Called on an engine thread (input, voice timer or delayed-message thread). */
    bool processMessage (juce::MidiMessage& message) override;

    /** Grows or shrinks the step sequence (1..32); a step that goes away keeps its velocity
        for when it comes back. Message thread. */
    void setNumSteps (int n);
    int getNumSteps() const noexcept { return numSteps.load(); }

    /** The tempo field's text. Message thread. */
    juce::String getTempoText() const { return tempoLabel.getText(); }
    /** Sets the tempo field without notification. Text that is not a tempo of 1..999 bpm is
        refused and the field keeps its value; returns whether it was taken. Message thread. */
    bool setTempoText (const juce::String& text);

    /** Rebuilds the preset list (the editor host calls it when the editor opens). */
    void refreshPresetList() { presets.refreshPresetList(); }
    PluginPresets<Repeater>& getPresets() noexcept { return presets; }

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

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    /** A click on the background takes the keyboard focus away from the fields. */
    void mouseDown (const juce::MouseEvent&) override;

    /** The editor's parts, for the tests and for laying out. */
    juce::Label& getTempoLabel() noexcept { return tempoLabel; }
    juce::Label& getVelocityControllerLabel() noexcept { return velocityControllerLabel; }
    juce::Label& getOutputControllerLabel() noexcept { return outputControllerLabel; }
    juce::ToggleButton& getStepButton (int i) { return *stepButtons[(size_t) i]; }
    juce::Slider& getStepSlider (int i) { return *stepSliders[(size_t) i]; }
    juce::ToggleButton& getNoteValueButton (NoteValue v) { return noteValueButtons[(size_t) v]; }
    juce::ToggleButton& getModifierButton (Modifier m) { return modifierButtons[(size_t) m]; }
    juce::Slider& getNoteLengthSlider() noexcept { return noteLengthSlider; }
    juce::ToggleButton& getVelocityByKeyButton() noexcept { return velocityByKeyButton; }
    juce::ToggleButton& getVelocityByControllerButton() noexcept { return velocityByControllerButton; }
    juce::ToggleButton& getStepOutputButton() noexcept { return stepOutputButton; }
    PlusMinusButton& getPlusButton() noexcept { return plusButton; }
    PlusMinusButton& getMinusButton() noexcept { return minusButton; }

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
        /** Controller numbers; noNumber while the field is empty. */
        std::atomic<juce::int64> velocityController { noNumber };
        std::atomic<juce::int64> outputController { noNumber };
        std::array<std::atomic<bool>, maxSteps> stepOn {};
        std::array<std::atomic<float>, maxSteps> stepVelocity {};
    };

    static constexpr juce::int64 noNumber = std::numeric_limits<juce::int64>::min();

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    /** Copies the settings that the engine reads from the widgets. Message thread. */
    void publishSettings();
    void publishStep (int i);
    void selectNoteValue (int index);
    void selectModifier (int index);
    void setVelocityMode (bool byController);
    void updatePlusMinus();
    void stepToggled (int i);
    void enableStepSlider (int i, bool on);
    void setControllerText (juce::Label& label, const juce::String& text, bool enabled);

    /** The velocity byte of a repetition, or `unchanged` when neither velocity mode is on. */
    int velocityFor (int note, float stepVelocity, int unchanged) const;
    /** Queues one message of this Repeater; delays measured from a tick are adjusted to the
        queue's rule that the running tick is the first of a delay queued from a callback. */
    void queue (const juce::MidiMessage& message, int delayMs);
    void queueFromTick (const juce::MidiMessage& message, int delayMs) { queue (message, delayMs + 1); }
    static int truncatedMs (double ms);

    DelayedMessageQueue& timer;
    Mirror mirror;
    std::atomic<int> numSteps { 0 };
    std::atomic<float> stepLengthMs { 500.0f };

    /** Guards heldKeys and currentStep. */
    std::mutex playLock;
    std::vector<int> heldKeys;
    int currentStep = 0;

    std::array<std::atomic<float>, 128> keyVelocities {};
    std::atomic<int> controllerVelocityValue { 0 };
    std::array<float, maxSteps> savedStepVelocities {};

    /** Notes this Repeater has started and not yet ended, per channel and note; only the
        delayed-message thread touches them, and the destructor once it has left the queue. */
    std::array<juce::uint16, 16 * 128> sounding {};

    PluginLabelLAF labelLAF;
    PluginLabelEditorLAF editorLAF;
    VelViaCCLabelLAF controllerLabelLAF;
    StepSliderLAF stepSliderLAF;
    SettingsSliderLAF noteLengthLAF;
    TextButtonLAF textButtonLAF;
    ToggleButtonLAF checkBoxLAF;

    juce::Label tempoLabel;
    juce::String lastTempoText;
    juce::Slider stepCountSlider;
    std::vector<std::unique_ptr<CustomTextButton>> stepButtons;
    std::vector<std::unique_ptr<juce::Slider>> stepSliders;
    std::array<juce::ToggleButton, 3> noteValueButtons;
    std::array<juce::ToggleButton, 3> modifierButtons;
    juce::Slider noteLengthSlider;
    juce::ToggleButton velocityByKeyButton, velocityByControllerButton, stepOutputButton;
    juce::Label velocityControllerLabel, outputControllerLabel;
    PlusMinusButton plusButton { 0 }, minusButton { 1 };
    PluginPresets<Repeater> presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Repeater)
};
