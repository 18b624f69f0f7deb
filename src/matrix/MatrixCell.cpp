/*
 * Draws one matrix cell from the model and turns mouse gestures into toggles. isInUse decides the
 * muted look: split columns follow the model's split states, and voice columns are in use below
 * the active voice count. The handlers run in a fixed order. mouseDown records the press height
 * and clears the drag flag. mouseDrag sets the flag once the pointer has moved far enough. mouseUp
 * toggles the model's cell and calls onToggledByUser.
 */
#include "matrix/MatrixCell.h"

#include "looks/Palette.h"

MatrixCell::MatrixCell (MatrixModel& m, int r, int v) : row (r), voice (v), matrix (m)
{
    setName ("MatrixCell");
}

bool MatrixCell::isInUse (const MatrixModel& matrix, int voice)
{
    const auto [lower, upper] = matrix.getSplitStates();
    if (voice == MatrixModel::lowerSplitVoice)
        return lower;
    if (voice == MatrixModel::upperSplitVoice)
        return upper;
    // Voice columns count from 0, so with 5 active voices, voices 0..4 are in use and 5..7 are
    // muted.
    return voice < matrix.getNumActiveVoices();
}

void MatrixCell::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto centre = area.getCentre();

    // Grid lines through the centre join the cell to its neighbours.
    g.setColour (Palette::gridLine);
    g.fillRect (juce::Rectangle<float> (area.getX(), centre.y - 0.5f, area.getWidth(), 1.0f));
    g.fillRect (juce::Rectangle<float> (centre.x - 0.5f, area.getY(), 1.0f, area.getHeight()));

    // For a 30 px cell, half is 0.5 × 0.6 × 30 = 9, so the diamond is 18 px tall and wide.
    const auto half = 0.5f * diamondSize * area.getHeight();
    juce::Path diamond;
    diamond.startNewSubPath (centre.x, centre.y - half);
    diamond.lineTo (centre.x + half, centre.y);
    diamond.lineTo (centre.x, centre.y + half);
    diamond.lineTo (centre.x - half, centre.y);
    diamond.closeSubPath();

    const bool lit = matrix.getCell (row, voice);
    const bool inUse = isInUse (matrix, voice);
    auto litColour = Palette::cellLit;
    if (voice == MatrixModel::lowerSplitVoice)
        litColour = Palette::low;
    else if (voice == MatrixModel::upperSplitVoice)
        litColour = Palette::melody;

    juce::Colour fill = Palette::background, edge = Palette::cellEdge;
    if (lit)
    {
        // A lit cell is mostly opaque (0xbf) while its voice is in use and faint (0x40) when
        // muted.
        fill = litColour.withAlpha ((juce::uint8) (inUse ? 0xbf : 0x40));
        // Lit voice cells share one edge colour; the split columns' edges are a brighter version
        // of their own low or melody colour.
        edge = inUse ? (voice >= 0 && voice < MatrixModel::numVoices ? Palette::cellLitEdge : litColour.brighter (0.5f))
                     : Palette::cellEdge;
    }
    else if (!inUse)
    {
        edge = Palette::cellEdge.withAlpha ((juce::uint8) 0x80);
    }
    if (isMouseOver())
        edge = edge.brighter (0.6f);

    // The opaque background goes first so that the grid lines do not show through the translucent
    // fill.
    g.setColour (Palette::background);
    g.fillPath (diamond);
    g.setColour (fill);
    g.fillPath (diamond);
    g.setColour (edge);
    // The stroke is 4% of the cell height, but never thinner than 1 px.
    g.strokePath (diamond, juce::PathStrokeType (juce::jmax (1.0f, 0.04f * area.getHeight())));
}

void MatrixCell::mouseDown (const juce::MouseEvent& e)
{
    pressY = e.position.y;
    dragging = false;
}

void MatrixCell::mouseDrag (const juce::MouseEvent& e)
{
    // The press counts as a drag once the pointer leaves the diamond's height above or below it.
    // (A hair of tolerance keeps a drag of exactly that distance from losing to rounding.)
    if (std::abs (e.position.y - pressY) >= dragThreshold * (float) getHeight() - 1.0e-3f)
        dragging = true;
}

void MatrixCell::mouseUp (const juce::MouseEvent& e)
{
    // A drag toggles wherever the release happens; without a drag, the release must be inside the
    // cell.
    const bool click = getLocalBounds().toFloat().contains (e.position);
    const bool toggles = dragging || click;
    dragging = false;
    // A popup-menu release never toggles, even after a drag.
    if (!toggles || e.mods.isPopupMenu())
        return;

    // The new value is the inverse of the model's current one, so the cell keeps no copy of its
    // own.
    matrix.setCell (row, voice, !matrix.getCell (row, voice), true);
    if (onToggledByUser != nullptr)
        onToggledByUser();
}
