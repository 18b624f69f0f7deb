#include "app/TonoraColour.h"

#include <gtest/gtest.h>

TEST (Palette, OneInstanceWithItsColours)
{
    auto* p = TonoraColour::getInstance();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (TonoraColour::getInstance(), p);
    EXPECT_EQ (p->accent.getARGB(), 0xff3281f0u);
    EXPECT_EQ (p->menuHighlight, p->accent);
    EXPECT_EQ (p->gridLine.getAlpha(), 0x19);
    EXPECT_EQ (p->regularFont.getTypefaceName(), "Liberation Sans");
    EXPECT_TRUE (p->boldFont.isBold() || p->boldFont.getTypefaceStyle().containsIgnoreCase ("Bold"));
}

TEST (Palette, FontHeightsAreSetByEachPainterAndClamped)
{
    EXPECT_FLOAT_EQ (TonoraColour::fontAtHeight (true, 12.0f).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (TonoraColour::fontAtHeight (true, 30.0f).getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (TonoraColour::fontAtHeight (false, 0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (TonoraColour::fontAtHeight (false, 1.0e6f).getHeight(), 10000.0f);
}

TEST (Palette, NeverRebuiltAfterShutdownDeletion)
{
    // In a child process, so the rest of the tests keep their palette.
    EXPECT_EXIT (
        {
            delete TonoraColour::getInstance();
            const bool gone = TonoraColour::getInstance() == nullptr && TonoraColour::hasBeenDeleted();
            // Painting still works without it, with the framework's font.
            const bool fallback = TonoraColour::fontAtHeight (true, 14.0f).getHeight() == 14.0f;
            std::_Exit (gone && fallback ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}
