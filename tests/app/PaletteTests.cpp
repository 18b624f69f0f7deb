#include "looks/Palette.h"

#include <gtest/gtest.h>

TEST (Palette, ColoursAndTypefaces)
{
    EXPECT_EQ (Palette::accent.getARGB(), 0xff3281f0u);
    EXPECT_EQ (Palette::menuHighlight, Palette::accent);
    EXPECT_EQ (Palette::gridLine.getAlpha(), 0x19);
    EXPECT_EQ (Fonts::regular (12.0f).getTypefaceName(), "Liberation Sans");
    const auto bold = Fonts::bold (12.0f);
    EXPECT_TRUE (bold.isBold() || bold.getTypefaceStyle().containsIgnoreCase ("Bold"));
}

TEST (Palette, EachFontHasItsOwnClampedHeight)
{
    // Two painters one after the other each keep their own height.
    const auto small = Fonts::bold (12.0f);
    const auto large = Fonts::bold (30.0f);
    EXPECT_FLOAT_EQ (small.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (large.getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (Fonts::regular (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (Fonts::regular (1.0e6f).getHeight(), 10000.0f);
}

TEST (Palette, TypefacesNeverReloadedAfterShutdownRelease)
{
    // In a child process, so the rest of the tests keep their typefaces.
    EXPECT_EXIT (
        {
            EXPECT_EQ (Fonts::regular (12.0f).getTypefaceName(), "Liberation Sans");
            Fonts::release();
            const bool released = Fonts::haveBeenReleased();
            // Painting still works without them, with the framework's font.
            const auto fallback = Fonts::bold (14.0f);
            const bool usable = fallback.getHeight() == 14.0f && fallback.getTypefaceName() != "Liberation Sans";
            std::_Exit (released && usable ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}
