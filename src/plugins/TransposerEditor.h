/*
 * Declares the editor, which listens to its own value label to turn typed text into settings. It
 * owns the look-and-feels of the label and of the label's text editor, and the four step buttons
 * that the constructor creates. getStepButton clamps its index to 0..3.
 */
#pragma once

#include "looks/PluginLabelEditorLAF.h"
#include "looks/PluginLabelLAF.h"
#include "plugins/PluginEditor.h"
#include "plugins/PlusMinusButton.h"
#include "plugins/Transposer.h"

#include <array>
#include <memory>

/** The Transposer's editor: the value, typed into its field (at most three characters of
    "-1234567890") or changed by the "+", "-", "+12" and "-12" buttons. Message thread. */
class TransposerEditor : public PluginEditor, private juce::Label::Listener
{
public:
    /* Passed to PluginEditor as the panel's width-to-height ratio. */
    static constexpr float widthPerHeightRatio = 1.63f;

    explicit TransposerEditor (Transposer& transposer);
    ~TransposerEditor() override;

    void showSettings() override;

    juce::Label& getValueLabel() noexcept { return valueLabel; }
    /** 0: "+", 1: "-", 2: "+12", 3: "-12". */
    PlusMinusButton& getStepButton (int index) noexcept { return *stepButtons[(size_t) juce::jlimit (0, 3, index)]; }

private:
    void paintBody (juce::Graphics&) override;
    void layOut() override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    /* The transposer must outlive the editor, since clicks and typed text reach it through this
       reference. */
    Transposer& transposer;
    /* Declared before valueLabel, so both look-and-feels are built before the label and destroyed
       after it. */
    PluginLabelLAF labelLAF;
    PluginLabelEditorLAF editorLAF;
    juce::Label valueLabel;
    std::array<std::unique_ptr<PlusMinusButton>, 4> stepButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransposerEditor)
};
