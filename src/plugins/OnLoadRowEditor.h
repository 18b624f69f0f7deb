#pragma once

#include "looks/NoteNameBoxLAF.h"
#include "looks/PluginLabelEditorLAF.h"
#include "looks/PluginLabelLAF.h"
#include "looks/RowEnableButtonLAF.h"
#include "looks/SwitchButtonLAF.h"
#include "plugins/NoteNameBox.h"
#include "plugins/OnLoadTrigger.h"

#include <optional>
#include <utility>

/** One of the eight rows of the OnLoad editor: the enable button, the Note/CC switch, the
    note or controller box, the velocity or value box and the name.

    In Note mode the note box lists "C-1" .. "C7" (notes 12..108, so index w is note
    w + 12); in CC mode it lists "1" .. "127" (index w is controller w + 1). The row shows
    the trigger's settings (see showRow) and changes them through its setters. Message
    thread. */
class OnLoadRowEditor : public juce::Component, private juce::Label::Listener
{
public:
    OnLoadRowEditor (OnLoadTrigger& trigger, int index);
    ~OnLoadRowEditor() override;

    const int index;

    /** Shows the row's settings. */
    void showRow();

    juce::ToggleButton& getEnableButton() noexcept { return enableButton; }
    juce::ToggleButton& getNoteSwitch() noexcept { return noteSwitch; }
    juce::ToggleButton& getControllerSwitch() noexcept { return controllerSwitch; }
    juce::ComboBox& getNoteBox() noexcept { return noteBox; }
    juce::ComboBox& getValueBox() noexcept { return valueBox; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }

    /** The note name that Note mode shows for a note number: "C3" for 60, "C-1" for 12. */
    static juce::String noteName (int note);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const OnLoadSettings::Row& row() const { return trigger.getSettings().rows[(size_t) index]; }
    /** Fills the note box with the notes or the controller numbers. */
    void listItems (bool controllerMode);
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    OnLoadTrigger& trigger;

    RowEnableButtonLAF enableLAF;
    SwitchButtonLAF switchLAF;
    NoteNameBoxLAF boxLAF;
    PluginLabelLAF labelLAF;
    PluginLabelEditorLAF editorLAF;

    juce::ToggleButton enableButton, noteSwitch { "Note" }, controllerSwitch { "CC" };
    NoteNameBox noteBox, valueBox;
    juce::Label nameLabel;
    /** The mode whose items the note box lists. */
    std::optional<bool> listedControllerMode;
    /** What the row's own painting shows: (enabled, controller mode). */
    std::optional<std::pair<bool, bool>> paintedState;

    juce::Rectangle<int> captionArea, valueCaptionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnLoadRowEditor)
};
