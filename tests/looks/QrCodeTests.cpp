/*
 * Checks that encoding gives a square module grid with a finder pattern in the top-left corner. It
 * checks that painting fits whole pixels per module into the given area, and that an external
 * reader decodes the painted image back to the encoded text. Text that no code can hold gives an
 * empty code, which leaves the canvas untouched. paintCode renders the image that both tests
 * inspect.
 */
#include "TestSupport.h"
#include "looks/QrCode.h"
#include "looks/QrReader.h"

#include <gtest/gtest.h>

namespace
{
// Fills a side × side RGB image with dark grey before painting, so any pixel the code leaves alone
// keeps that colour; the empty-code test relies on this.
juce::Image paintCode (const QrCode& code, int side, juce::Rectangle<float> area)
{
    juce::Image image (juce::Image::RGB, side, side, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::darkgrey);
    code.paint (g, area);
    return image;
}
} // namespace

TEST (QrCode, AReaderGetsTheAddressBackFromThePaintedCode)
{
    const juce::String url = "http://192.168.178.120:45455/?key=0123456789abcdef0123456789abcdef";
    const auto code = QrCode::encode (url);
    ASSERT_FALSE (code.isEmpty());
    EXPECT_EQ ((code.getSize() - 17) % 4, 0) << "a QR code is 17 + 4 × version modules wide";

    // The finder pattern in the top-left corner: a dark ring, a light ring, a dark centre.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_TRUE (code.isDark (i, 0));
        EXPECT_TRUE (code.isDark (0, i));
        EXPECT_TRUE (code.isDark (i, 6));
    }
    EXPECT_FALSE (code.isDark (1, 1));
    EXPECT_TRUE (code.isDark (3, 3));
    // Coordinates outside the grid read as light rather than failing, on the negative side and at
    // getSize() alike.
    EXPECT_FALSE (code.isDark (-1, 0));
    EXPECT_FALSE (code.isDark (code.getSize(), 0));

    // Painted small and off-centre in a wide area, as an overlay would.
    for (const auto& [side, area] : {std::pair{200, juce::Rectangle<float> (10.0f, 30.0f, 180.0f, 140.0f)},
                                     std::pair{400, juce::Rectangle<float> (0.0f, 0.0f, 400.0f, 400.0f)}})
    {
        SCOPED_TRACE (side);
        const auto painted = code.getPaintedBounds (area);
        EXPECT_LE (painted.getWidth(), juce::jmin (area.getWidth(), area.getHeight()));
        // The painted width must be an exact multiple of the module count plus a quiet zone on
        // each side, so no module is smeared across a fractional pixel.
        EXPECT_EQ (std::fmod (painted.getWidth(), (float) (code.getSize() + 2 * QrCode::quietZone)), 0.0f)
            << "whole pixels per module";
        juce::String problem;
        // If the tool is missing or fails to start, problem is filled, and the next assertion
        // reports it instead of comparing text.
        const auto read = partivox::test::readWithZbar (paintCode (code, side, area), problem);
        ASSERT_TRUE (problem.isEmpty()) << problem;
        EXPECT_EQ (read, url);
    }
}

TEST (QrCode, TextThatNoCodeHoldsGivesAnEmptyCodeThatPaintsNothing)
{
    EXPECT_TRUE (QrCode::encode ({}).isEmpty());
    // 4000 characters are more than a code can hold, so encode returns an empty code.
    const auto tooLong = QrCode::encode (juce::String::repeatedString ("x", 4000));
    EXPECT_TRUE (tooLong.isEmpty());

    const auto image = paintCode (tooLong, 50, {0.0f, 0.0f, 50.0f, 50.0f});
    // The centre pixel keeps the background fill, which shows that painting the empty code drew
    // nothing.
    EXPECT_EQ (image.getPixelAt (25, 25), juce::Colours::darkgrey);
}
