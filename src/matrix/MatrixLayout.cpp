/*
 * Computes every rectangle of the matrix editor from an Inputs value, with no state beyond the
 * result. compute derives the row height and grid width from the zoom and the display height. It
 * fixes the band above the footer, decides between centred and scrolled rows, and places the
 * columns, the scroll bar, the shadows and the footer controls. rowSpan, cellColumn and cellBounds
 * then locate single rows and cells from the stored fields. layOutPortRow lays out one port-column
 * row independently, in units of the control height.
 */
#include "matrix/MatrixLayout.h"

#include "matrix/MatrixGeometry.h"

namespace
{
// Builds a float rectangle centred on the point and then rounds it to whole pixels.
juce::Rectangle<int> centredOn (float centreX, float centreY, float w, float h)
{
    return juce::Rectangle<float> (centreX - 0.5f * w, centreY - 0.5f * h, w, h).toNearestInt();
}
} // namespace

MatrixLayout MatrixLayout::compute (const Inputs& in)
{
    MatrixLayout l;
    // Negative sizes are treated as zero so that no rectangle gets a negative extent.
    const auto w = juce::jmax (0, in.width);
    const auto h = juce::jmax (0, in.height);
    l.gridWidth = MatrixGeometry::gridWidth (in.zoom, in.displayHeight);
    l.rowHeight = MatrixGeometry::rowHeight (in.zoom, in.displayHeight);

    const auto footerHeight = juce::jlimit (0, h, juce::roundToInt (in.footerHeight));
    const auto bandHeight = h - footerHeight;
    l.band = {0, 0, w, bandHeight};

    const auto total = (float) numRows * l.rowHeight;
    // A 600 px band over 960 px of rows gives 0.625. Zero total height, from a zero zoom or
    // display height, counts as fitting.
    l.visibleFraction = total > 0.0f ? juce::jlimit (0.0f, 1.0f, (float) bandHeight / total) : 1.0f;
    if (l.visibleFraction >= 1.0f)
        l.rowsTop = 0.5f * ((float) bandHeight - total);
    else
        l.rowsTop = -(float) juce::jlimit (0.0, 1.0, in.scroll) * (total - (float) bandHeight);

    // Integer halves, so with width 1001 and gridWidth 273 the grid starts at 500 − 136 = 364.
    const auto gridX = w / 2 - l.gridWidth / 2;
    l.grid = {gridX, 0, l.gridWidth, bandHeight};
    // Truncated to whole pixels: a 273 px grid gives 68 px split columns.
    const auto splitWidth = (int) (0.25f * (float) l.gridWidth);
    l.lowerSplit = {gridX - splitWidth, 0, splitWidth, bandHeight};
    l.upperSplit = {l.grid.getRight(), 0, splitWidth, bandHeight};

    const auto margin = juce::roundToInt (0.15f * l.rowHeight);
    // At least 6 px wide however small the rows get, and inset from the right and top edges by the
    // margin.
    const auto barWidth = juce::jmax (6, juce::roundToInt (0.3f * l.rowHeight));
    l.scrollBar = {w - barWidth - margin, margin, barWidth, juce::jmax (0, bandHeight - 2 * margin)};
    // Clamped at zero when the split column already reaches the scroll bar.
    l.portColumn = {l.upperSplit.getRight(), 0, juce::jmax (0, l.scrollBar.getX() - margin - l.upperSplit.getRight()),
                    bandHeight};

    const auto shadow = juce::jmax (2, juce::roundToInt (0.3f * l.rowHeight));
    l.topShadow = {0, 0, w, juce::jmin (shadow, bandHeight)};
    // Shadows never grow taller than the band, and the bottom one never starts above 0.
    l.bottomShadow = {0, juce::jmax (0, bandHeight - shadow), w, juce::jmin (shadow, bandHeight)};

    // The footer: one line of switches, the poly range slider under it.
    const auto f = (float) footerHeight;
    const auto top = (float) bandHeight;
    l.footer = {0, bandHeight, w, footerHeight};
    const auto lineHeight = 0.42f * f;
    // With a 100 px footer the line is 42 px tall and centred 29 px below the band.
    const auto lineCentre = top + 0.08f * f + 0.5f * lineHeight;
    l.voiceSelector = centredOn ((float) l.grid.getCentreX(), lineCentre, (float) l.gridWidth, lineHeight);
    const auto buttonHeight = 0.8f * lineHeight;
    // The width is the smaller of 85% of a split column and 2.4 × the button height.
    const auto buttonWidth = juce::jmin (0.85f * (float) splitWidth, 2.4f * buttonHeight);
    l.lowButton = centredOn (l.lowerSplit.toFloat().getCentreX(), lineCentre, buttonWidth, buttonHeight);
    l.melButton = centredOn (l.upperSplit.toFloat().getCentreX(), lineCentre, buttonWidth, buttonHeight);
    const auto captionWidth = 2.4f * lineHeight;
    // The caption ends 0.3 line heights left of the Low button.
    l.caption = juce::Rectangle<float> ((float) l.lowButton.getX() - 0.3f * lineHeight - captionWidth,
                                        lineCentre - 0.5f * lineHeight, captionWidth, lineHeight)
                    .toNearestInt();

    const auto sliderTop = top + 0.6f * f;
    const auto sliderHeight = 0.3f * f;
    // With no keyboard extent, the slider spans from the lower split's left edge to the upper
    // split's right edge.
    const auto extent = in.keyboard.isEmpty() ? juce::Range<int> (l.lowerSplit.getX(), l.upperSplit.getRight()) : in.keyboard;
    l.polyRange = {extent.getStart(), juce::roundToInt (sliderTop), extent.getLength(), juce::roundToInt (sliderHeight)};
    return l;
}

juce::Range<int> MatrixLayout::rowSpan (int row) const
{
    // Both edges are rounded from unrounded positions, so row r's end always equals row r+1's
    // start. With rowHeight 27.3, row 1 is 27..55 and row 2 is 55..82.
    const auto start = juce::roundToInt (rowsTop + (float) row * rowHeight);
    const auto end = juce::roundToInt (rowsTop + (float) (row + 1) * rowHeight);
    return {start, end};
}

juce::Range<int> MatrixLayout::cellColumn (int gridWidth, int voice)
{
    // Voice 0 stands at the right, voice 7 at the left.
    const auto slot = numVoices - 1 - voice;
    // Edges are rounded from k/8 of the width, so the columns tile the grid. With gridWidth 273,
    // voice 0 (slot 7) spans 239..273.
    const auto edge = [gridWidth] (int k) { return juce::roundToInt ((float) gridWidth * (float) k / (float) numVoices); };
    return {edge (slot), edge (slot + 1)};
}

juce::Rectangle<int> MatrixLayout::cellBounds (int row, int voice) const
{
    const auto span = rowSpan (row);
    juce::Range<int> columns;
    if (voice < 0)
        columns = {lowerSplit.getX(), lowerSplit.getRight()};
    else if (voice >= numVoices)
        columns = {upperSplit.getX(), upperSplit.getRight()};
    else
        columns = cellColumn (gridWidth, voice) + grid.getX();
    return {columns.getStart(), span.getStart(), columns.getLength(), span.getLength()};
}

MatrixLayout::PortRowParts MatrixLayout::layOutPortRow (int width, int height, float rowHeight)
{
    // In units of the controls' height: light 0.6, port 1.4, three slots of 2.6, a name of
    // at least 3 (at most 8) and the gaps between them.
    constexpr float lightWidth = 0.6f, portWidth = 1.4f, slotWidth = 2.6f, minName = 3.0f, maxName = 8.0f, gap = 0.12f;
    // 0.6 + 1.4 + 7.8 + 3 + 0.24 = 13.04 units is the narrowest row that holds every part.
    constexpr float least = lightWidth + portWidth + 3.0f * slotWidth + minName + 2.0f * gap;
    // The unit is the row height unless the width is short: a 300 px width with rowHeight 27.3
    // gives 300/13.04 ≈ 23.
    const auto unit = juce::jmax (0.0f, juce::jmin (rowHeight, (float) width / least));
    // The controls are centred vertically in the row.
    const auto y = 0.5f * ((float) height - unit);

    PortRowParts parts;
    auto x = 0.0f;
    // Top and bottom are clamped inside the row even when rounding would push them out.
    const auto top = juce::jmax (0, juce::roundToInt (y)), bottom = juce::jmin (height, top + juce::roundToInt (unit));
    // From rounded edges, so that neighbours never overlap.
    const auto span = [&] (float from, float to) {
        return juce::Rectangle<int> (juce::roundToInt (from), top, juce::roundToInt (to) - juce::roundToInt (from), bottom - top);
    };
    const auto take = [&] (float units)
    {
        const auto r = span (x, x + units * unit);
        x += units * unit;
        return r;
    };
    const auto lightBox = take (lightWidth);
    // The light dot is at least 3 px, centred in its box.
    const auto dot = juce::jmax (3, juce::roundToInt (0.32f * unit));
    parts.light = lightBox.withSizeKeepingCentre (dot, dot);
    parts.port = take (portWidth);
    // The light and port abut; gaps follow only the port and the last slot.
    x += gap * unit;
    for (auto& slot : parts.slots)
        slot = take (slotWidth);
    x += gap * unit;
    // The name takes what is left of the width, between 0 and 8 units.
    const auto nameWidth = juce::jlimit (0.0f, maxName * unit, (float) width - x);
    parts.name = span (x, x + nameWidth);
    return parts;
}
