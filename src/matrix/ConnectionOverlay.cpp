/*
 * Draws above the matrix a horizontal line from each connected cell of a row to that row's port
 * light. The line is coloured by voice when that voice is in use, and in the plain connection
 * colour otherwise. Layout positions are in the editor's coordinates and are shifted by the
 * editor's origin. Clicks pass through to the cells below, and repaintRow invalidates just one
 * row's band.
 */
#include "matrix/ConnectionOverlay.h"

#include "looks/Palette.h"
#include "matrix/MatrixCell.h"

#include <algorithm>

ConnectionOverlay::ConnectionOverlay (MatrixModel& m, const MatrixLayout& l, juce::Component& e) :
    matrix (m), layout (l), editor (e)
{
    setName ("ConnectionOverlay");
    setInterceptsMouseClicks (false, false);
}

void ConnectionOverlay::repaintRow (int row)
{
    const auto span = layout.rowSpan (row);
    // The row span is in editor coordinates, so it is mapped into this component before
    // repainting.
    const auto top = getLocalPoint (&editor, juce::Point<int> (0, span.getStart())).y;
    repaint (0, top, getWidth(), span.getLength());
}

void ConnectionOverlay::paint (juce::Graphics& g)
{
    const auto origin = getLocalPoint (&editor, juce::Point<float>());
    // Whole pixels, so a line is one colour across its width.
    const auto thickness = juce::jmax (2, juce::roundToInt (0.07f * layout.rowHeight));
    const auto clip = g.getClipBounds();

    struct Line
    {
        int voice;
        juce::Colour colour;
        int rank;
    };

    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        const auto span = layout.rowSpan (r);
        const auto top = (float) (span.getStart() + span.getLength() / 2 - thickness / 2) + origin.y;
        // The line is centred in the row; rows whose line and shade lie wholly outside the clip
        // are skipped.
        if (top + (float) (2 * thickness) < (float) clip.getY() || top - (float) thickness > (float) clip.getBottom())
            continue;
        const auto light = MatrixLayout::layOutPortRow (layout.portColumn.getWidth(), span.getLength(), layout.rowHeight).light;
        const auto endX = (float) layout.portColumn.getX() + light.toFloat().getCentreX() + origin.x;

        // Drawn in rising rank, so the colour that wins near the port is the port field's.
        Line lines[MatrixModel::numVoices + 2];
        int count = 0;
        for (int v = MatrixModel::lowerSplitVoice; v <= MatrixModel::upperSplitVoice; ++v)
        {
            if (!matrix.getCell (r, v))
                continue;
            const bool inUse = MatrixCell::isInUse (matrix, v);
            auto colour = Palette::accent;
            auto rank = 1;
            if (v == MatrixModel::lowerSplitVoice)
                colour = Palette::low, rank = 2;
            else if (v == MatrixModel::upperSplitVoice)
                colour = Palette::melody, rank = 3;
            // Voices not in use get rank 0 and sort below every in-use line; stable_sort keeps
            // voice order among equal ranks.
            lines[count++] = {v, inUse ? colour : Palette::connectionLine, inUse ? rank : 0};
        }
        std::stable_sort (lines, lines + count, [] (const Line& a, const Line& b) { return a.rank < b.rank; });

        const auto lineOf = [&] (const Line& l)
        {
            const auto cell = layout.cellBounds (r, l.voice).toFloat();
            // A line starts at the right tip of the cell's diamond and ends at the port light's
            // centre; its width clamps at zero if the diamond lies past that point.
            const auto startX = cell.getCentreX() + 0.5f * MatrixCell::diamondSize * cell.getHeight() + origin.x;
            return juce::Rectangle<float> (startX, top, juce::jmax (0.0f, endX - startX), (float) thickness);
        };
        // The shades first, so that none darkens another line.
        g.setColour (Palette::connectionShade);
        for (int i = 0; i < count; ++i)
            g.fillRect (lineOf (lines[i]).expanded (0.0f, 0.5f * (float) thickness));
        for (int i = 0; i < count; ++i)
        {
            g.setColour (lines[i].colour);
            g.fillRect (lineOf (lines[i]));
        }
    }
}
