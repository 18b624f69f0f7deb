#pragma once

#include "matrix/MatrixModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A row's instrument name. One click opens the text editor; leaving it (Return, a click
    elsewhere) keeps the edit, Escape drops it. The default name "Name" is drawn in dark grey
    so it reads as a placeholder; a name of the user's is white. Tab (Shift+Tab) keeps the
    edit and asks for the next (previous) row's editor, so names can be typed one after
    another. The label shows the model's name and writes only what was typed.
    Message thread. */
class InstrumentNameLabel : public juce::Label
{
public:
    static inline const juce::String defaultName{"Name"};
    static inline const juce::Colour placeholderColour{0xff555555};

    InstrumentNameLabel (MatrixModel& matrix, int row);

    const int row;

    /** Asks for another row's name editor: +1 for the next row, -1 for the one before. */
    std::function<void (int step)> onTabOut;

    /** Shows the model's name, without notification. */
    void showName();

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    bool keyPressed (const juce::KeyPress&) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    juce::Font nameFont() const;

    MatrixModel& matrix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentNameLabel)
};
