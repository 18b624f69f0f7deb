#pragma once

#include "looks/PluginLabelEditorLAF.h"
#include "looks/PluginLabelLAF.h"
#include "looks/SettingsSliderLAF.h"
#include "looks/StepSliderLAF.h"
#include "looks/TextButtonLAF.h"
#include "looks/ToggleButtonLAF.h"
#include "looks/VelViaCCLabelLAF.h"
#include "plugins/PluginEditor.h"
#include "plugins/PluginPresetBox.h"
#include "plugins/PlusMinusButton.h"
#include "plugins/RepeaterPattern.h"

#include <array>
#include <memory>
#include <vector>

/** The Repeater's editor: a bar and an on/off button per step, the tempo, the note value
    and its modifier, the note length, the two velocity modes with the velocity controller,
    the step output controller, and the plugin preset box. Message thread. */
class RepeaterEditor : public PluginEditor, private juce::Slider::Listener, private juce::Label::Listener
{
public:
    static constexpr float widthPerHeightRatio = 1.2f;

    /** A step's on/off button, showing the step's number. */
    class StepButton : public juce::ToggleButton
    {
    public:
        explicit StepButton (int stepIndex);
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    explicit RepeaterEditor (RepeaterPattern& pattern);
    ~RepeaterEditor() override;

    void showSettings() override;

    /** A click on the background takes the keyboard focus away from the fields. */
    void mouseDown (const juce::MouseEvent&) override;

    /** The editor's parts, for the tests. */
    juce::Label& getTempoLabel() noexcept { return tempoLabel; }
    juce::Label& getVelocityControllerLabel() noexcept { return velocityControllerLabel; }
    juce::Label& getOutputControllerLabel() noexcept { return outputControllerLabel; }
    int getNumStepWidgets() const noexcept { return (int) stepButtons.size(); }
    juce::ToggleButton& getStepButton (int i) { return *stepButtons[(size_t) i]; }
    juce::Slider& getStepSlider (int i) { return *stepSliders[(size_t) i]; }
    juce::ToggleButton& getNoteValueButton (RepeaterSettings::NoteValue v) { return noteValueButtons[(size_t) v]; }
    juce::ToggleButton& getModifierButton (RepeaterSettings::Modifier m) { return modifierButtons[(size_t) m]; }
    juce::Slider& getNoteLengthSlider() noexcept { return noteLengthSlider; }
    juce::ToggleButton& getVelocityByKeyButton() noexcept { return velocityByKeyButton; }
    juce::ToggleButton& getVelocityByControllerButton() noexcept { return velocityByControllerButton; }
    juce::ToggleButton& getStepOutputButton() noexcept { return stepOutputButton; }
    PlusMinusButton& getPlusButton() noexcept { return plusButton; }
    PlusMinusButton& getMinusButton() noexcept { return minusButton; }
    PluginPresetBox& getPresets() noexcept { return presets; }

private:
    void paintBody (juce::Graphics&) override;
    void layOut() override;
    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    /** Makes or removes step widgets until there are n. */
    void showStepCount (int n);

    RepeaterPattern& pattern;

    PluginLabelLAF labelLAF;
    PluginLabelEditorLAF editorLAF;
    VelViaCCLabelLAF controllerLabelLAF;
    StepSliderLAF stepSliderLAF;
    SettingsSliderLAF noteLengthLAF;
    TextButtonLAF textButtonLAF;
    ToggleButtonLAF checkBoxLAF;

    juce::Label tempoLabel;
    std::vector<std::unique_ptr<StepButton>> stepButtons;
    std::vector<std::unique_ptr<juce::Slider>> stepSliders;
    std::array<juce::ToggleButton, 3> noteValueButtons;
    std::array<juce::ToggleButton, 3> modifierButtons;
    juce::Slider noteLengthSlider;
    juce::ToggleButton velocityByKeyButton, velocityByControllerButton, stepOutputButton;
    juce::Label velocityControllerLabel, outputControllerLabel;
    PlusMinusButton plusButton { 0 }, minusButton { 1 };
    PluginPresetBox presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepeaterEditor)
};
