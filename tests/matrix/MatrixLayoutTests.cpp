/*
 * Checks MatrixLayout::compute as a function of its Inputs alone, with no components built. At
 * several window sizes and zooms, the columns must butt together around a centred grid. The footer
 * parts must stay inside the editor, below the row band, without overlapping, and a port row's
 * parts must sit side by side. A second test checks when the band centres its rows and how
 * scrolling takes them to either end.
 */
#include "matrix/MatrixLayout.h"

#include <gtest/gtest.h>

namespace
{
// A rectangle as text, for failure messages.
juce::String describe (juce::Rectangle<int> r)
{
    return r.toString();
}
} // namespace

// The window sizes a person meets: the first start (0.6 of a 1440 x 1000 display), the
// smallest window, a full screen, at the three zooms the settings offer.
TEST (MatrixLayout, NothingOverlapsOrLeavesTheEditorAtTheSizesAPersonMeets)
{
    struct Case
    {
        int width, height;
        float zoom;
    };
    const Case cases[] = {{864, 516, 0.03f},  {960, 460, 0.03f},  {1440, 874, 0.02f},
                          {1440, 874, 0.03f}, {1440, 750, 0.06f}, {2560, 1300, 0.06f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.zoom));
        MatrixLayout::Inputs in;
        in.width = c.width;
        in.height = c.height;
        in.displayHeight = 1000;
        in.zoom = c.zoom;
        // Derived from zoom as the editor derives it. At 0.03, (int)(0.03 × 1000 × 1.4) gives 42,
        // and 1.35 × 42 = 56.7, the same footerHeight the second test sets directly.
        in.footerHeight = 1.35f * (float) (int) (c.zoom * 1000.0f * 1.4f);
        // A whole multiple of 52. At zoom 0.03, 0.03 × 1440 × 12 / 52 ≈ 9.97 rounds to 10, giving
        // 520 pixels.
        const auto keyboardWidth = juce::roundToInt (c.zoom * 1440.0f * 12.0f / 52.0f) * 52;
        // Centred in the window, from width/2 - w/2 to that plus w.
        in.keyboard = {c.width / 2 - keyboardWidth / 2, c.width / 2 - keyboardWidth / 2 + keyboardWidth};
        const auto l = MatrixLayout::compute (in);
        const juce::Rectangle<int> editor (c.width, c.height);

        EXPECT_NEAR (l.grid.getCentreX(), c.width / 2, 1) << "the grid is centred, like the preset menu over it";
        EXPECT_GE (l.lowerSplit.getX(), 0);
        EXPECT_EQ (l.lowerSplit.getRight(), l.grid.getX());
        EXPECT_EQ (l.upperSplit.getX(), l.grid.getRight());
        EXPECT_EQ (l.portColumn.getX(), l.upperSplit.getRight());
        EXPECT_LE (l.portColumn.getRight(), l.scrollBar.getX());
        EXPECT_TRUE (editor.contains (l.scrollBar));

        // The footer's parts: each inside the editor, none over another or over the rows.
        const juce::Rectangle<int> footerParts[] = {l.caption, l.lowButton, l.voiceSelector, l.melButton, l.polyRange};
        for (size_t i = 0; i < std::size (footerParts); ++i)
        {
            EXPECT_TRUE (editor.contains (footerParts[i])) << describe (footerParts[i]);
            EXPECT_GE (footerParts[i].getY(), l.band.getBottom()) << describe (footerParts[i]);
            for (size_t j = i + 1; j < std::size (footerParts); ++j)
                EXPECT_FALSE (footerParts[i].intersects (footerParts[j]))
                    << describe (footerParts[i]) << " and " << describe (footerParts[j]);
        }
        EXPECT_EQ (l.polyRange.getHorizontalRange(), in.keyboard) << "the slider lies over the keyboard";

        // A row of the port column: its parts side by side, inside the column, none empty.
        const auto parts = MatrixLayout::layOutPortRow (l.portColumn.getWidth(), (int) l.rowHeight, l.rowHeight);
        const juce::Rectangle<int> row[] = {parts.light, parts.port, parts.slots[0], parts.slots[1], parts.slots[2], parts.name};
        for (size_t i = 0; i < std::size (row); ++i)
        {
            EXPECT_FALSE (row[i].isEmpty()) << i;
            EXPECT_TRUE (juce::Rectangle<int> (l.portColumn.getWidth(), (int) l.rowHeight).contains (row[i]))
                << describe (row[i]);
            if (i > 0)
            {
                // Each part starts at or after the previous part's right edge.
                EXPECT_LE (row[i - 1].getRight(), row[i].getX()) << i;
            }
        }
    }
}

TEST (MatrixLayout, RowsAreCentredWhenTheyFitAndScrollToTheirEndsWhenNot)
{
    MatrixLayout::Inputs in;
    in.width = 1440;
    in.displayHeight = 1000;
    in.zoom = 0.03f;
    in.footerHeight = 56.7f;

    in.height = 1000;
    auto l = MatrixLayout::compute (in);
    EXPECT_FLOAT_EQ (l.visibleFraction, 1.0f);
    // With all rows fitting, the gap above row 0 equals the gap below row 31.
    EXPECT_NEAR (l.rowSpan (0).getStart() - l.band.getY(), l.band.getBottom() - l.rowSpan (31).getEnd(), 1);

    in.height = 600;
    l = MatrixLayout::compute (in);
    // The fraction is the band height over the height of all rows: (600 - 57) / (32 × 27.3) ≈
    // 0.62, with the footer's 56.7 rounded to 57.
    EXPECT_NEAR (l.visibleFraction, (600.0f - 57.0f) / (32.0f * 27.3f), 0.01f);
    EXPECT_EQ (l.rowSpan (0).getStart(), 0);
    // Scroll 1.0 goes to the end, so the last row ends on the band's bottom.
    in.scroll = 1.0;
    l = MatrixLayout::compute (in);
    EXPECT_EQ (l.rowSpan (31).getEnd(), l.band.getBottom());

    // Rows tile without gaps; voice 0 at the right of the grid, voice 7 at its left.
    for (int r = 1; r < 32; ++r)
        EXPECT_EQ (l.rowSpan (r).getStart(), l.rowSpan (r - 1).getEnd());
    // Voice columns run right to left: voice 0 at the grid's right edge, voice 7 at its left.
    // Voice -1 takes column 7's row and height but the lower split's x and width.
    EXPECT_EQ (l.cellBounds (4, 0).getRight(), l.grid.getRight());
    EXPECT_EQ (l.cellBounds (4, 7).getX(), l.grid.getX());
    EXPECT_EQ (l.cellBounds (4, -1), l.cellBounds (4, 7).withX (l.lowerSplit.getX()).withWidth (l.lowerSplit.getWidth()));
}
