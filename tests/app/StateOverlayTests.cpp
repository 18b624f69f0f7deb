/*
 * Checks the exact colour of the overlays' word. It also checks that OffOverlay, painted over
 * white, dims the whole area and draws a bluish word in the middle.
 */
#include "app/StateOverlay.h"

#include <gtest/gtest.h>

TEST (StateOverlay, WordColourIsTheLightenedAccent)
{
    EXPECT_EQ (StateOverlay::textColour().getARGB(), 0xff6ca5f4u);
}

TEST (StateOverlay, DimsWhatLiesBelowAndShowsItsWord)
{
    OffOverlay overlay;
    overlay.setBounds (0, 0, 400, 200);
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        overlay.paintEntireComponent (g, false);
    }
    // Half-transparent black over white in the corner; the lightened accent in the middle.
    const auto corner = image.getPixelAt (2, 2);
    EXPECT_NEAR (corner.getRed(), 0x80, 2);
    int wordPixels = 0;
    // Inside a centred 100 × 60 box, pixels with strong blue and lower red are counted. The dimmed
    // white background has red ≈ 0x80, so it is excluded.
    for (int y = 70; y < 130; ++y)
        for (int x = 150; x < 250; ++x)
            if (image.getPixelAt (x, y).getBlue() > 0xc0 && image.getPixelAt (x, y).getRed() < 0x90)
                ++wordPixels;
    EXPECT_GT (wordPixels, 50);
}
