#pragma once

#include "matrix/ConnectionOverlay.h"
#include "matrix/MatrixCell.h"

#include <array>
#include <memory>

/** One split column: a cell for every row (voice -1 for the lower column, 8 for the upper
    one), each lined up with its row and as wide as the column, and the lines of its lit
    cells over them. Whether the column is in use ("Low" or "Mel") is the model's.
    Message thread. */
class SplitColumn : public juce::Component
{
public:
    SplitColumn (MatrixModel& matrix, int voice, const MatrixLayout& layout, juce::Component& editor);

    const int voice;

    MatrixCell& getCell (int row) { return *cells[(size_t) row]; }
    ConnectionOverlay& getOverlay() noexcept { return overlay; }

    /** Places the cells at their rows' heights (after a resize or a scroll). */
    void layOut();

    void resized() override { layOut(); }

private:
    const MatrixLayout& layout;
    std::array<std::unique_ptr<MatrixCell>, MatrixModel::numRows> cells;
    ConnectionOverlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitColumn)
};
