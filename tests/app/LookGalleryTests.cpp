/*
 * Renders the whole gallery into an image and checks by counting pixels that the theme shows: more
 * than 100 distinct colours, over 500 exact accent pixels and over 100 exact low pixels. The image
 * is saved only when the test support is asked to.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/LookGallery.h"
#include "looks/Palette.h"

#include <set>

TEST (LookGallery, RendersToPng)
{
    LookGallery gallery;
    const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (image.isValid());

    // The sheet must actually show the theme: many colours, and every split colour somewhere.
    std::set<juce::uint32> colours;
    // The counts need exact colour matches, so blended edge pixels do not count.
    int accent = 0, low = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            colours.insert (c.getARGB());
            accent += c == Palette::accent ? 1 : 0;
            low += c == Palette::low ? 1 : 0;
        }
    EXPECT_GT (colours.size(), 100u);
    EXPECT_GT (accent, 500);
    EXPECT_GT (low, 100) << "the matrix port box of the low group is missing";

    partivox::test::saveScreenshotIfAsked (image, "looks-gallery.png");
}
