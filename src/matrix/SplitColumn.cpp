/*
 * Holds one split voice's cell for every row plus a connection overlay, and places the cells at
 * the layout's row spans.
 */
#include "matrix/SplitColumn.h"

SplitColumn::SplitColumn (MatrixModel& matrix, int v, const MatrixLayout& l, juce::Component& editor) :
    voice (v), layout (l), overlay (matrix, l, editor)
{
    setName (v == MatrixModel::lowerSplitVoice ? "LowerSplitColumn" : "UpperSplitColumn");
    setInterceptsMouseClicks (false, true);
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        cells[(size_t) r] = std::make_unique<MatrixCell> (matrix, r, v);
        addAndMakeVisible (*cells[(size_t) r]);
    }
    // Added last, the overlay lies over the cells; layOut makes it cover the whole column.
    addAndMakeVisible (overlay);
}

void SplitColumn::layOut()
{
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        const auto span = layout.rowSpan (r);
        cells[(size_t) r]->setBounds (0, span.getStart() - getY(), getWidth(), span.getLength());
    }
    overlay.setBounds (getLocalBounds());
}
