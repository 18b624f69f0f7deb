/*
 * Creates the row's eight cells on the shared model and gives each one the column
 * MatrixLayout::cellColumn returns for the row's width, at the row's full height.
 */
#include "matrix/MatrixRow.h"

#include "matrix/MatrixLayout.h"

MatrixRow::MatrixRow (MatrixModel& matrix, int r) : row (r)
{
    setName ("MatrixRow");
    // The row itself takes no clicks, but its cells do.
    setInterceptsMouseClicks (false, true);
    for (int v = 0; v < MatrixModel::numVoices; ++v)
    {
        cells[(size_t) v] = std::make_unique<MatrixCell> (matrix, r, v);
        addAndMakeVisible (*cells[(size_t) v]);
    }
}

void MatrixRow::resized()
{
    for (int v = 0; v < MatrixModel::numVoices; ++v)
    {
        const auto columns = MatrixLayout::cellColumn (getWidth(), v);
        cells[(size_t) v]->setBounds (columns.getStart(), 0, columns.getLength(), getHeight());
    }
}
