/*
 * Lays out the main window's bands from top to bottom, taking each height from the display's
 * usable height times the zoom, capped by what is still free. The running values remaining and top
 * track the unclaimed area; the keyboard band is taken from its bottom, and the matrix and perform
 * page get the rest.
 */
#include "app/MainLayout.h"

MainLayout MainLayout::compute (const Inputs& in)
{
    MainLayout l;
    const auto w = in.width, h = in.height;
    const auto z = in.zoom;
    const auto uw = (float) in.displayWidth, uh = (float) in.displayHeight;
    l.whole = { 0, 0, w, h };

    // With zoom 0.03 and a display 1000 pixels high, the menu bar is (int) (30 × 1.37) = 41
    // pixels, never more than the window height.
    const auto menuHeight = juce::jmin ((int) (z * uh * 1.37f), h);
    l.menuBar = { 0, 0, w, menuHeight };
    auto remaining = h - menuHeight;
    auto top = menuHeight;

    if (in.orchestrateOn)
    {
        l.presetBand = { 0, menuHeight + 1, w, menuHeight };
        const auto taken = juce::jmin (menuHeight, remaining);
        remaining -= taken;
        top += taken;
    }
    else
    {
        l.presetBand = { 0, menuHeight + 1, 0, 0 };
    }

    const auto keyboardHeight = juce::jmin ((int) (z * uh * 1.4f), remaining);
    l.keyboardBand = { 0, top + remaining - keyboardHeight, w, keyboardHeight };
    remaining -= keyboardHeight;
    if (remaining > 0)
        --remaining; // a one-pixel gap above the keyboard band

    // Keeps the divisor at least 1 when the key count is zero or negative.
    const auto n = juce::jmax (1, in.whiteKeyCount);
    // Rounding each white key's width before multiplying keeps keys whole pixels: zoom 0.03,
    // display width 1920 and 52 keys give round (691.2 / 52) = 13, so 676 pixels.
    const auto keyboardWidth = juce::roundToInt (z * uw * 12.0f / (float) n) * n;
    l.keyboard = { l.keyboardBand.getX() + l.keyboardBand.getWidth() / 2 - keyboardWidth / 2, l.keyboardBand.getY(),
                   keyboardWidth, keyboardHeight };

    l.matrixFooterHeight = 1.35f * (float) keyboardHeight;
    l.matrix = { 0, top, w, remaining };
    // The footer allowance is capped by remaining, so this height never goes negative.
    l.performPage = { 0, top, w, remaining - juce::jmin (remaining, (int) (1.35f * (float) keyboardHeight)) };

    if (in.orchestrateOn)
    {
        const auto menuWidth = (int) (1.035f * (float) in.matrixGridWidth);
        const auto menuHeightInBand = (int) (0.62f * (float) l.presetBand.getHeight());
        l.presetMenu = { l.presetBand.getX() - menuWidth / 2 + l.presetBand.getWidth() / 2,
                         l.presetBand.getHeight() / 2 + l.presetBand.getY() - menuHeightInBand / 2, menuWidth,
                         menuHeightInBand };
    }
    else
    {
        // Zero size, but the last position is kept for when the Orchestrate page returns.
        l.presetMenu = { in.presetMenuPosition.x, in.presetMenuPosition.y, 0, 0 };
    }

    l.bypassOverlay = juce::Rectangle<int>::leftTopRightBottom (0, menuHeight, w, l.keyboardBand.getY());
    return l;
}
