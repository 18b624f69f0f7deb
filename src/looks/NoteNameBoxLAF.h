#pragma once

#include "looks/PopupLAF.h"

/** The note and value boxes of the OnLoad rows: a rounded face in the note-box colour with
    the chosen item's text, and the themed pop-up menu for the list. */
class NoteNameBoxLAF : public PopupLAF
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
