#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the main window's bands and pages go, from the window's size, the main display's
    usable area and the matrix zoom. Sizes follow the display, not the window, so that the
    bars keep their height when the window is resized.

    From top to bottom: the menu bar, the preset band (only on the "Orchestrate" page), the
    matrix (or the perform page over it, which leaves the matrix footer free) and the
    keyboard band; the bypass overlay covers everything between the menu bar and the keyboard
    band. */
struct MainLayout
{
    struct Inputs
    {
        int width = 0, height = 0;
        /** The main display's usable area. */
        int displayWidth = 0, displayHeight = 0;
        /** The matrix zoom factor. */
        float zoom = 0.03f;
        bool orchestrateOn = true, performOn = false;
        /** The on-screen keyboard's white keys: each gets a whole number of pixels. */
        int whiteKeyCount = 52;
        /** The width of the matrix grid, which the preset menu follows. */
        int matrixGridWidth = 0;
        /** Where the preset menu was, kept while it has no size on the "Perform" page. */
        juce::Point<int> presetMenuPosition;
    };

    static MainLayout compute (const Inputs&);

    juce::Rectangle<int> menuBar, presetBand, keyboardBand, keyboard, matrix, performPage, presetMenu, bypassOverlay, whole;
    /** The height of the matrix footer (voice selector, split switches, poly range slider). */
    float matrixFooterHeight = 0.0f;
};
