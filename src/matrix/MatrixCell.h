#pragma once

#include "matrix/MatrixModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One cell of the matrix: a voice column's cell of a row (voice 0..7) or a split column's
    cell (voice -1 or 8). It draws the model's value, a diamond on the grid lines, lit or not,
    muted while its voice or split is not in use; it keeps no state of its own.

    A click toggles it; so does a vertical drag of at least 0.3 × its height (half the
    diamond's height) and the release that ends it, wherever the pointer is then. Either
    way the change is reported through onToggledByUser, so the remote learns of it.
    Message thread. */
class MatrixCell : public juce::Component
{
public:
    /** How far a press must move up or down, in cell heights, to toggle on release. */
    static constexpr float dragThreshold = 0.3f;
    /** The diamond's height in cell heights. */
    static constexpr float diamondSize = 0.6f;

    MatrixCell (MatrixModel& matrix, int row, int voice);

    const int row, voice;

    /** Called after a gesture toggled the cell. */
    std::function<void()> onToggledByUser;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Whether the cell's voice (or split column) is in use, so a lit cell sounds. */
    static bool isInUse (const MatrixModel&, int voice);

private:
    MatrixModel& matrix;
    float pressY = 0.0f;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixCell)
};
