#pragma once

#include "matrix/MatrixLayout.h"
#include "matrix/MatrixModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The lines from the lit cells to the port column: one per lit cell, from its diamond to
    the activity light of its row's port, in the voice colour while its voice is in use, in
    the low or melody colour for a split column that is on, muted otherwise. The lines of a
    row overlap towards the port, where the colour that wins is the one the port field shows
    (melody over low over voice over muted).

    The editor lays three of these over the parts that the lines cross: the grid and each
    split column. Each draws the part of every line that falls on it, from the model, so they
    always agree. Clicks pass through. Message thread. */
class ConnectionOverlay : public juce::Component
{
public:
    /** layout is the editor's current layout, in the coordinates of editor. */
    ConnectionOverlay (MatrixModel& matrix, const MatrixLayout& layout, juce::Component& editor);

    /** Repaints the strip of one row. */
    void repaintRow (int row);

    void paint (juce::Graphics&) override;

private:
    MatrixModel& matrix;
    const MatrixLayout& layout;
    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionOverlay)
};
