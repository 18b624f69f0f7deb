/*
 * Works out the perform page's layout from its size. compute() fixes the grid, the selector row
 * and the page count, and every other method derives its rectangles from those three, so compute()
 * must run before them. Slot bounds come first in strip coordinates; strip() places the strip
 * inside the grid window for a page and a drag, and slotOnPage() adds both offsets.
 * PageSelector::resized() and pageButton() share buttonInSelector(), so the drawn dots and their
 * computed bounds agree.
 */
#include "perform/PerformGeometry.h"

#include "perform/QuickLoadSlots.h"

PerformGeometry PerformGeometry::compute (int width, int height, int numPages)
{
    PerformGeometry g;
    // The page count is at least one, so the widths and page limits below never work with zero
    // pages.
    g.numPages = juce::jmax (1, numPages);

    // The grid is 1.9 times as wide as it is high and leaves 5 % of the page on each side
    // in the direction that limits it.
    const auto c = 0.9f * (float) width;
    const auto d = 0.9f * (float) height;
    // For example, a 1000 by 400 page gives c = 900 and 1.9 d = 684, so height limits: the grid is
    // 684 by 360 at (158, 20).
    const auto gridWidth = c < 1.9f * d ? c : 1.9f * d;
    const auto gridHeight = c < 1.9f * d ? c / 1.9f : d;
    g.grid = {(int) (0.5f * (float) width - 0.5f * gridWidth), (int) (0.5f * (float) height - 0.5f * gridHeight), (int) gridWidth,
              (int) gridHeight};

    // The page buttons: one square of side s per page, centred under the grid, the row's
    // middle 0.35 s below the grid's bottom edge.
    const auto s = 0.055f * (float) g.grid.getHeight();
    const auto selectorWidth = (float) g.numPages * s;
    g.selector = juce::Rectangle<float> ((float) g.grid.getCentreX() - 0.5f * selectorWidth,
                                         (float) g.grid.getBottom() + 0.35f * s - 0.5f * s, selectorWidth, s)
                     .toNearestInt();
    return g;
}

juce::Rectangle<int> PerformGeometry::slotOnStrip (int index) const
{
    const auto cellWidth = (float) grid.getWidth() / (float) columns;
    const auto cellHeight = (float) grid.getHeight() / (float) rows;
    const auto page = index / QuickLoadSlots::slotsPerPage;
    const auto onPage = index % QuickLoadSlots::slotsPerPage;
    // Each page sits one grid width further right on the strip. Slots fill a page row by row, so
    // on-page index 6 is column 2, row 1.
    const auto x = (float) (page * grid.getWidth()) + (float) (onPage % columns) * cellWidth;
    const auto y = (float) (onPage / columns) * cellHeight;
    return juce::Rectangle<float> (x, y, cellWidth, cellHeight).reduced (0.05f * cellHeight).toNearestInt();
}

juce::Rectangle<int> PerformGeometry::strip (int shownPage, int dragOffset) const
{
    // With page 2 shown and a 684 px grid, the strip starts at x = -1368, which puts page 2 in the
    // window; dragOffset slides it from there.
    return {-shownPage * grid.getWidth() + dragOffset, 0, numPages * grid.getWidth(), grid.getHeight()};
}

juce::Rectangle<int> PerformGeometry::slotOnPage (int index, int shownPage) const
{
    return slotOnStrip (index) + grid.getPosition() + strip (shownPage, 0).getPosition();
}

juce::Rectangle<int> PerformGeometry::pageButton (int page) const
{
    return buttonInSelector (selector.getWidth(), selector.getHeight(), numPages, page) + selector.getPosition();
}

juce::Rectangle<int> PerformGeometry::buttonInSelector (int selectorWidth, int selectorHeight, int numPages, int page)
{
    const auto width = (float) selectorWidth / (float) juce::jmax (1, numPages);
    const auto inset = 0.15f * (float) selectorHeight;
    auto area = juce::Rectangle<float> ((float) page * width, 0.0f, width, (float) selectorHeight);
    area = area.reduced (juce::jmin (inset, 0.5f * area.getWidth()), juce::jmin (inset, 0.5f * area.getHeight()));
    return area.toNearestInt();
}

int PerformGeometry::pageAfterSwipe (int shownPage, int dragOffset) const
{
    // In whole pixels: beyond 30 % means 10 × offset exceeds 3 × width.
    const auto limit = 3 * grid.getWidth();
    auto target = shownPage;
    // With a 684 px grid the limit is 2052: a drag of -206 px (-2060) turns to the next page,
    // while -205 px (-2050) snaps back.
    if (10 * dragOffset < -limit)
        ++target;
    else if (10 * dragOffset > limit)
        --target;
    return juce::jlimit (0, numPages - 1, target);
}
