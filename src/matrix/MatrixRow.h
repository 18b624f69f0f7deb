#pragma once

#include "matrix/MatrixCell.h"

#include <array>
#include <memory>

/** One row of the grid: its eight voice cells, laid out from the right edge leftwards in
    eighths of the row's width (voice 0 at the right, voice 7 at the left). Message thread. */
class MatrixRow : public juce::Component
{
public:
    MatrixRow (MatrixModel& matrix, int row);

    const int row;

    MatrixCell& getCell (int voice) { return *cells[(size_t) voice]; }

    void resized() override;

private:
    std::array<std::unique_ptr<MatrixCell>, MatrixModel::numVoices> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixRow)
};
