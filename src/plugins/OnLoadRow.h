#pragma once

#include "looks/PluginLabelEditorLAF.h"
#include "looks/PluginLabelLAF.h"
#include "looks/RowEnableButtonLAF.h"
#include "looks/SwitchButtonLAF.h"
#include "plugins/NoteNameBox.h"
#include "looks/NoteNameBoxLAF.h"

/** One of the eight rows of the OnLoad editor: when enabled, a note (with its velocity) or
    a controller (with its value) to send when a preset is applied, and a free name.

    In Note mode the note box lists "C-1" .. "C7" (notes 12..108, so index w is note
    w + 12); in CC mode it lists "1" .. "127" (index w is controller w + 1). Switching
    mode keeps the selected index. Message thread. */
class OnLoadRow : public juce::Component, private juce::Label::Listener
{
public:
    explicit OnLoadRow (int index);
    ~OnLoadRow() override;

    const int index;

    bool isRowEnabled() const { return enableButton.getToggleState(); }
    bool isControllerMode() const { return controllerSwitch.getToggleState(); }

    /** The note-box index to fire: the selection, else the last index chosen or loaded;
        -1 when neither names an item of the current list. */
    int getNoteIndex() const;
    /** Selected value-box index, -1 when none. */
    int getValueIndex() const { return valueBox.getSelectedItemIndex(); }

    /** The note-box index as saved: the selection, else the last one chosen or loaded. */
    int getSavedNoteIndex() const;

    /** Applies one row's five saved values (missing ones read as empty text). */
    void apply (const juce::String& state, const juce::String& controllerMode, const juce::String& noteIndex,
                const juce::String& valueIndex, const juce::String& name);

    /** Called after every user edit of the row. */
    std::function<void()> onChanged;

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
    void enableClicked();
    void modeClicked (bool controller);
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void changed();

    RowEnableButtonLAF enableLAF;
    SwitchButtonLAF switchLAF;
    NoteNameBoxLAF boxLAF;
    PluginLabelLAF labelLAF;
    PluginLabelEditorLAF editorLAF;

    juce::ToggleButton enableButton, noteSwitch { "Note" }, controllerSwitch { "CC" };
    NoteNameBox noteBox, valueBox;
    juce::Label nameLabel;
    int storedNoteIndex = -1;

    juce::Rectangle<int> captionArea, valueCaptionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnLoadRow)
};
