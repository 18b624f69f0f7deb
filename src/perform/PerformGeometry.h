#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the perform page puts one page of slots (four columns, five rows) and the row of
    page buttons below it, from the page's size. The grid keeps the proportion 1.9 : 1 and
    takes 90 % of the page's width or height, whichever runs out first; the five pages lie
    side by side on one strip, each one grid width right of the one before.

    One place for these numbers: the page lays itself out from them, and tests and the
    whole-program test find a slot on screen through them. */
struct PerformGeometry
{
    static constexpr int columns = 4, rows = 5;

    /** The geometry of a page of the given size (in pixels). */
    static PerformGeometry compute (int width, int height, int numPages);

    /** One page of slots, in the page's coordinates. */
    juce::Rectangle<int> grid;
    /** The row of page buttons. */
    juce::Rectangle<int> selector;
    int numPages = 0;

    /** Slot `index`'s bounds on the strip of all pages (the strip's top left is page 1's). */
    juce::Rectangle<int> slotOnStrip (int index) const;

    /** Slot `index`'s bounds in the page's coordinates while `shownPage` is shown at rest. */
    juce::Rectangle<int> slotOnPage (int index, int shownPage) const;

    /** Page button `page`'s bounds in the page's coordinates. */
    juce::Rectangle<int> pageButton (int page) const;

    /** A page button's bounds inside a selector of the given size: each button takes an
        equal share of the row, inset by 15 % of the row's height (never to a negative size). */
    static juce::Rectangle<int> buttonInSelector (int selectorWidth, int selectorHeight, int numPages, int page);

    /** Where the strip lies in the grid while `shownPage` is shown and the pointer has moved
        `dragOffset` pixels sideways since the press. */
    juce::Rectangle<int> strip (int shownPage, int dragOffset) const;

    /** Whether a swipe of `dragOffset` pixels turns the page: it must go beyond 30 % of
        the grid's width. Returns the page it leads to from `shownPage` (the same page for a
        short swipe or at either end). */
    int pageAfterSwipe (int shownPage, int dragOffset) const;
};
