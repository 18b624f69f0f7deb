#pragma once

#include "looks/PluginLabelEditorLAF.h"
#include "looks/PluginLabelLAF.h"
#include "plugins/Plugin.h"
#include "plugins/PlusMinusButton.h"

#include <atomic>

/** Shifts the note number of every Note On and Note Off passing its slot by a signed number
    of semitones, wrapping within 0..127.

    The value label's text is the setting: it is what the editor shows and what presets
    save. The engine's threads read the value from an atomic that follows every change of
    the text. */
class Transposer : public Plugin, private juce::Label::Listener
{
public:
    static constexpr const char* typeNameText = "Transpose";

    explicit Transposer (int rowIndex);
    ~Transposer() override;

    ParamList getParams() override;
    void setParams (ParamList& list) override;
    void paintPlugin (juce::Graphics&) override;
    void resizePlugin() override;
    /** Called on an engine thread. */
    bool processMessage (juce::MidiMessage& message) override;

    /** The value as shown. Message thread. */
    juce::String getValueText() const { return valueLabel.getText(); }
    /** The value the engine uses. Any thread. */
    int getTransposition() const noexcept { return transposition.load (std::memory_order_relaxed); }

    /** A click on one of the step buttons (+1, -1, +12, -12). Message thread. */
    void step (int semitones);

    juce::Label& getValueLabel() noexcept { return valueLabel; }
    PlusMinusButton& getStepButton (int index) noexcept { return *stepButtons[(size_t) juce::jlimit (0, 3, index)]; }

private:
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    /** Sets the text without notification and keeps the engine's copy in step. */
    void setValueText (const juce::String& text);

    PluginLabelLAF labelLAF;
    PluginLabelEditorLAF editorLAF;
    juce::Label valueLabel;
    std::array<std::unique_ptr<PlusMinusButton>, 4> stepButtons;
    std::atomic<int> transposition { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transposer)
};
