#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where every part of the matrix editor goes, from the editor's size, the display, the zoom,
    the footer's height, the row scroll position and the keyboard's extent. Pure arithmetic,
    so the editor, its tests and the whole-program tests (which click cells from outside)
    agree on every position.

    The grid of 32 rows × 8 voice cells is centred; the lower split column stands left of it
    and the upper one right of it, each a quarter of its width; the port column takes the
    room from the upper split column to the scroll bar at the right edge. When the rows do
    not all fit between the top and the footer they scroll; otherwise they are centred. The
    footer holds, in one line, "Low", the voice selector under the grid and "Mel", and under
    them the poly range slider over the keyboard's extent. */
struct MatrixLayout
{
    static constexpr int numRows = 32;
    static constexpr int numVoices = 8;

    struct Inputs
    {
        /** The editor's size. */
        int width = 0, height = 0;
        /** The height of the main display's usable area: sizes follow it, not the window. */
        int displayHeight = 0;
        /** The matrix zoom factor. */
        float zoom = 0.03f;
        /** The band at the bottom for the voice selector, the split switches and the slider. */
        float footerHeight = 0.0f;
        /** The row scroll position, 0 (top) .. 1 (bottom). */
        double scroll = 0.0;
        /** The keyboard's horizontal extent in the editor; empty: the slider spans the columns. */
        juce::Range<int> keyboard;
    };

    static MatrixLayout compute (const Inputs&);

    int gridWidth = 0;
    float rowHeight = 0.0f;
    /** The share of the rows that fits into the band (the scroll thumb's length). */
    float visibleFraction = 1.0f;
    /** Where row 0's top edge is, above the band's top when scrolled. */
    float rowsTop = 0.0f;

    /** The rows' band: from the editor's top to the footer. */
    juce::Rectangle<int> band;
    /** The grid's columns over the band. */
    juce::Rectangle<int> grid, lowerSplit, upperSplit, portColumn, scrollBar;
    juce::Rectangle<int> footer, voiceSelector, lowButton, melButton, caption, polyRange;
    juce::Rectangle<int> topShadow, bottomShadow;

    /** Row r's vertical extent in the editor; the rows tile without gaps. */
    juce::Range<int> rowSpan (int row) const;
    /** A cell in editor coordinates: voices 0..7 in the grid (voice 0 at the right), -1 and
        8 in the lower and upper split columns. */
    juce::Rectangle<int> cellBounds (int row, int voice) const;
    /** A grid cell's horizontal extent relative to the grid's left edge. */
    static juce::Range<int> cellColumn (int gridWidth, int voice);

    /** The parts of one row of the port column, relative to the row: the activity light, the
        port field, the three plugin slots and the instrument name. They are as tall as the
        grid's rows (rowHeight, the same for every row although rows differ by a pixel) and
        scale down together when the column is narrow, so nothing overlaps. */
    struct PortRowParts
    {
        juce::Rectangle<int> light, port, name;
        std::array<juce::Rectangle<int>, 3> slots;
    };
    static PortRowParts layOutPortRow (int width, int height, float rowHeight);
};
