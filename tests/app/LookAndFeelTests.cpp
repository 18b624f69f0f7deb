/*
 * Draws the program's look-and-feel painters into offscreen images and checks chosen pixels
 * against Palette colours, so the tests hold down layout and colour at a few points instead of
 * comparing whole pictures. A painter is either called directly on a blank image the size of the
 * component, or attached to a component whose snapshot is taken; in the second case the painter is
 * detached again at the end of each case. The pixel helpers compare a point with a small
 * tolerance, count pixels that pass a test inside a rectangle, measure the height of white text
 * and compare two images exactly. The cached vector artwork that some painters draw is tested
 * first.
 */
#include <gtest/gtest.h>

#include "looks/EmbeddedImages.h"
#include "looks/MatrixComboBoxLAF.h"
#include "looks/MatrixSliderLAF.h"
#include "looks/GeneralComboboxLAF.h"
#include "looks/PowerButtonLAF.h"
#include "looks/PresetComboboxLAF.h"
#include "looks/QLPComboboxLAF.h"
#include "looks/SettingsSliderLAF.h"
#include "looks/StepSliderLAF.h"
#include "looks/SwitchButtonLAF.h"
#include "looks/TextButtonLAF.h"
#include "looks/Palette.h"
#include "looks/VelViaCCLabelLAF.h"

namespace
{
using PaletteColour = const juce::Colour*;

// Cases keep pointers to Palette entries; the colour is read here, when the case runs.
juce::Colour paletteColour (PaletteColour colour) { return *colour; }

// The image is cleared, so every pixel starts fully transparent; a background is painted only when
// it is not transparent, which lets tests tell drawn pixels from untouched ones by their alpha.
juce::Image blankImage (int width, int height, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    if (! background.isTransparent())
        juce::Graphics (image).fillAll (background);
    return image;
}

// Renders the component through its own paint routine, and so through any look-and-feel set on it,
// at scale 1 with its children included, so image coordinates are component coordinates.
juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Calls the painter's drawToggleButton directly on an image the button's size, with the button not
// pressed, so the button needs no look-and-feel of its own.
template <typename LAF>
juce::Image drawButton (LAF& laf, juce::ToggleButton& button, bool hovered = false)
{
    auto image = blankImage (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    laf.drawToggleButton (g, button, hovered, false);
    return image;
}

// Draws only the box face through the painter, not pressed; the four zeros are the button
// rectangle that drawComboBox takes.
template <typename LAF>
juce::Image drawComboBox (LAF& laf, juce::ComboBox& box)
{
    auto image = blankImage (box.getWidth(), box.getHeight());
    juce::Graphics g (image);
    laf.drawComboBox (g, box.getWidth(), box.getHeight(), false, 0, 0, 0, 0, box);
    return image;
}

// Passes when each of the four channels lies within the tolerance of the expected one; with the
// default 2, an expected red of 0x80 accepts 0x7e to 0x82. The failure names the pixel and both
// colours, and callers can add to it with <<.
testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };
    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                       << ", expected " << expected.toDisplayString (true);
}

/** Opaque pixels at least this bright in every channel can only be white text or artwork. */
bool isNearWhite (juce::Colour c)
{
    // Full alpha is required, so the half-covered edges of white text are not counted.
    return c.getAlpha() == 0xff && c.getRed() >= 0xe6 && c.getGreen() >= 0xe6 && c.getBlue() >= 0xe6;
}

// The area must lie inside the image, and it does for every caller here.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}

/** The number of rows that hold near-white (text) pixels: the ink height of a white caption. */
int inkHeight (const juce::Image& image)
{
    // top starts past the last row and bottom before the first, so an image without white gives
    // bottom < top and a height of 0; white in rows 5 and 20 gives 16, whatever lies between them.
    int top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (countPixels (image, { 0, y, image.getWidth(), 1 }, isNearWhite) > 0)
        {
            top = juce::jmin (top, y);
            bottom = y;
        }
    return bottom < top ? 0 : bottom - top + 1;
}

// Exact equality with no tolerance: a different size or any single pixel that differs fails.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

//==============================================================================
TEST (EmbeddedImages, EveryImageParsesOnceAtItsArtworkSize)
{
    // Each image id with the size that getArtworkArea must report for it.
    struct Case
    {
        EmbeddedImages::Id id;
        float width, height;
    };
    using Id = EmbeddedImages::Id;
    const Case cases[] = {
        { Id::checkbox, 12, 12 },           { Id::checkboxSelectedGreen, 12, 12 }, { Id::checkboxSelected, 12, 12 },
        { Id::checkboxDisabled, 14, 14 },   { Id::radioButtonOff, 10, 10 },        { Id::radioButtonOn, 10, 10 },
        { Id::iconDropdownArrow, 12, 16 },  { Id::iconBypassOff, 16, 16 },         { Id::iconBypassOn, 16, 16 },
        { Id::iconPower, 18, 18 },          { Id::iconSettings, 16, 16 },          { Id::remoteAppBadge, 135, 40 },
        { Id::iconDelete, 16, 16 },         { Id::iconDropdownArrows, 12, 16 },    { Id::iconPopoverClose, 16, 16 },
        { Id::iconTransposeMinus, 16, 16 }, { Id::iconTransposePlus, 16, 16 },     { Id::remoteHelpText, 200, 40 },
    };
    // The table must be as long as allIds, so adding an image without adding a case fails here.
    ASSERT_EQ (std::size (cases), EmbeddedImages::allIds.size());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (EmbeddedImages::getResourceName (c.id));
        const auto* drawable = EmbeddedImages::get (c.id);
        ASSERT_NE (drawable, nullptr);
        // A second get must return the very same pointer, which shows the image was kept after the
        // first parse.
        EXPECT_EQ (drawable, EmbeddedImages::get (c.id)) << "parsed again instead of cached";
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << "no shapes";
        // The artwork area must start at the origin and have the listed size.
        EXPECT_EQ (EmbeddedImages::getArtworkArea (*drawable), juce::Rectangle<float> (c.width, c.height));
    }
}

TEST (EmbeddedImages, DrawFittedKeepsProportionsAndCentres)
{
    // A 12 × 12 check box fitted into a 60 × 20 box becomes a 20 × 20 square at x = 20..40.
    auto image = blankImage (60, 20, juce::Colours::black);
    {
        juce::Graphics g (image);
        // Drawn at full opacity over black, so any pixel that stays black was not touched.
        EmbeddedImages::drawFitted (g, EmbeddedImages::Id::checkbox, { 0.0f, 0.0f, 60.0f, 20.0f }, 1.0f);
    }
    // x = 10 and x = 50 lie outside the fitted square and must stay black, which shows the image
    // was not stretched to the full width.
    EXPECT_TRUE (pixelIs (image, 10, 10, juce::Colours::black));
    EXPECT_TRUE (pixelIs (image, 50, 10, juce::Colours::black));
    EXPECT_FALSE (pixelIs (image, 30, 10, juce::Colours::black)) << "the faint fill is missing";
    EXPECT_GT (image.getPixelAt (20, 10).getBrightness(), 0.4f) << "the outline should touch the square's left edge";
}

//==============================================================================
TEST (TextButtonLAF, FillsWithTheColourOfWhatTheButtonStandsFor)
{
    struct Case
    {
        const char* caption;
        bool on;
        PaletteColour fill;
        bool whiteText;
    };
    // The fill follows the caption: Mel takes melody, Low takes low, and a caption with both takes
    // melody in either order. Other captions take accent, and every button that is off takes
    // control and has no white text.
    const Case cases[] = {
        { "Mel", true, &Palette::melody, true },     { "Low", true, &Palette::low, true },
        { "Mel Low", true, &Palette::melody, true }, { "Low Mel", true, &Palette::melody, true },
        { "Voice 3", true, &Palette::accent, true }, { "Mel", false, &Palette::control, false },
        { "Voice 3", false, &Palette::control, false },
    };

    TextButtonLAF laf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.caption) + (c.on ? " on" : " off"));
        juce::ToggleButton button (c.caption);
        button.setBounds (0, 0, 120, 30);
        button.setToggleState (c.on, juce::dontSendNotification);

        const auto image = drawButton (laf, button);
        // x = 6 lies inside the fill, past the margin, and x = 1 lies in the margin that must stay
        // transparent.
        EXPECT_TRUE (pixelIs (image, 6, 15, paletteColour (c.fill)));
        EXPECT_TRUE (pixelIs (image, 1, 15, juce::Colours::transparentBlack)) << "fill must stay inside the 2-pixel margin";
        EXPECT_EQ (countPixels (image, image.getBounds(), isNearWhite) > 0, c.whiteText);
    }
}

TEST (PowerButtonLAF, DrawsNothingUntilItsImageIsSet)
{
    PowerButtonLAF laf;
    juce::ToggleButton button;
    button.setBounds (0, 0, 40, 40);
    button.setToggleState (true, juce::dontSendNotification);

    // Even hovered and switched on, the painter draws no pixel with any alpha before setImage.
    const auto before = drawButton (laf, button, true);
    EXPECT_EQ (countPixels (before, before.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

    laf.setImage (EmbeddedImages::Id::iconPower);
    const auto hovered = drawButton (laf, button, true);
    // Hovered, x = 5 at mid height shows the accent colour, and the middle 16 × 16 square holds
    // white pixels from the symbol.
    EXPECT_TRUE (pixelIs (hovered, 5, 20, paletteColour (&Palette::accent)));
    EXPECT_GT (countPixels (hovered, { 12, 12, 16, 16 }, isNearWhite), 0) << "the symbol should be white when hovered";

    const auto idle = drawButton (laf, button, false);
    EXPECT_EQ (countPixels (idle, idle.getBounds(), isNearWhite), 0) << "the symbol is half transparent when idle";
}

//==============================================================================
TEST (ComboboxLAF, PresetBoxesNameAnEmptyPresetButGeneralBoxesDoNot)
{
    PresetComboboxLAF preset;
    GeneralComboboxLAF general;
    struct Case
    {
        const char* name;
        juce::LookAndFeel_V4* laf;
        bool selectItem;
        bool expectText;
    };
    // An empty preset box still draws text, a general box draws none until an item is chosen, and
    // both draw the chosen item's text.
    const Case cases[] = {
        { "preset, empty", &preset, false, true },
        { "general, empty", &general, false, false },
        { "preset, named", &preset, true, true },
        { "general, named", &general, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        box.addItem ("Strings", 1);
        if (c.selectItem)
            box.setSelectedId (1, juce::dontSendNotification);
        box.setBounds (0, 0, 200, 30);

        const auto image = drawComboBox (*c.laf, box);
        // x = 5 at mid height is the box face, which has the control colour in every case.
        EXPECT_TRUE (pixelIs (image, 5, 15, paletteColour (&Palette::control)));
        // Only the text can be white left of the arrow.
        EXPECT_EQ (countPixels (image, { 0, 0, 150, 30 }, isNearWhite) > 0, c.expectText);
        // The arrow lies in the rightmost 30 pixels and must show white in every case.
        EXPECT_GT (countPixels (image, { 170, 0, 30, 30 }, isNearWhite), 0) << "the drop-down arrow is missing";
    }
}

TEST (QLPComboboxLAF, LeavesTheBoxInvisible)
{
    QLPComboboxLAF laf;
    juce::ComboBox box;
    // The box is painted through its own look-and-feel, so everything the painter draws, text
    // included, ends up in the snapshot.
    box.setLookAndFeel (&laf);
    box.addItem ("Slot preset", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 120, 30);

    const auto image = snapshot (box);
    // Not a single pixel may have any alpha, even with an item selected.
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);
    box.setLookAndFeel (nullptr);
}

TEST (MatrixComboBoxLAF, ColoursThePortByItsGroupWhileItsSplitIsOn)
{
    struct Case
    {
        int id;
        bool lowOn, upperOn;
        PaletteColour fill;
        bool whiteText;
    };
    // The cases expect port 1 in accent with both splits off, port 3 in low while the low split is
    // on, and ports 4 and 5 in melody while the upper split is on. Port 3 with only upper on, port
    // 4 with only low on, and port 9 with both on take the empty-slot colour and show no white
    // text.
    const Case cases[] = {
        { 1, false, false, &Palette::accent, true },  { 3, true, false, &Palette::low, true },
        { 3, false, true, &Palette::emptySlot, false }, { 4, false, true, &Palette::melody, true },
        { 4, true, false, &Palette::emptySlot, false }, { 5, false, true, &Palette::melody, true },
        { 9, true, true, &Palette::emptySlot, false },
    };

    bool lowOn = false, upperOn = false;
    // The two callbacks read lowOn and upperOn by reference, so each case sets them before drawing
    // and the one painter sees the new state.
    MatrixComboBoxLAF laf ({ { 1, 2 }, { 3, 5 }, { 4, 5 } }, [&] { return lowOn; }, [&] { return upperOn; });
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("port " + juce::String (c.id) + " low " + juce::String ((int) c.lowOn) + " upper "
                      + juce::String ((int) c.upperOn));
        lowOn = c.lowOn;
        upperOn = c.upperOn;
        juce::ComboBox box;
        for (int id = 1; id <= 9; ++id)
            box.addItem (juce::String (id), id);
        box.setSelectedId (c.id, juce::dontSendNotification);
        box.setBounds (0, 0, 60, 24);

        const auto image = drawComboBox (laf, box);
        EXPECT_TRUE (pixelIs (image, 5, 12, paletteColour (c.fill)));
        EXPECT_EQ (countPixels (image, image.getBounds(), isNearWhite) > 0, c.whiteText);
    }
}

//==============================================================================
TEST (VelViaCCLabelLAF, FadesWhileItOrItsParentIsDisabled)
{
    struct Case
    {
        bool labelEnabled, parentEnabled;
        juce::Colour face;
    };
    // The faded face expected over the black background: black with a translucent colour laid on
    // top of it.
    const auto faint = juce::Colours::black.overlaidWith (juce::Colour (0x12eff0f1));
    // An enabled label in an enabled parent shows the panel colour; disabling either the label or
    // its parent gives the faded face.
    const Case cases[] = {
        { true, true, juce::Colour (Palette::pluginPanel) },
        { false, true, faint },
        { true, false, faint },
    };

    VelViaCCLabelLAF laf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("label ") + (c.labelEnabled ? "on" : "off") + ", parent " + (c.parentEnabled ? "on" : "off"));
        juce::Component parent;
        juce::Label label ({}, "11");
        parent.addAndMakeVisible (label);
        label.setBounds (0, 0, 80, 24);
        label.setEnabled (c.labelEnabled);
        parent.setEnabled (c.parentEnabled);

        auto image = blankImage (80, 24, juce::Colours::black);
        {
            juce::Graphics g (image);
            // Drawn with the painter directly, so the label's own look-and-feel plays no part.
            laf.drawLabel (g, label);
        }
        EXPECT_TRUE (pixelIs (image, 4, 12, c.face));
        // White text appears only when both the label and its parent are enabled.
        EXPECT_EQ (countPixels (image, image.getBounds(), isNearWhite) > 0, c.labelEnabled && c.parentEnabled);
    }
}

TEST (LookAndFeel, PaintersSharingTheBoldFontEachDrawAtTheirOwnHeight)
{
    TextButtonLAF big;
    SwitchButtonLAF small;
    juce::ToggleButton bigButton ("Mel"), smallButton ("Mel");
    bigButton.setBounds (0, 0, 120, 44);  // caption 0.7 × 40 = 28
    smallButton.setBounds (0, 0, 120, 24); // caption 0.8 × 20 = 16
    bigButton.setToggleState (true, juce::dontSendNotification);
    smallButton.setToggleState (true, juce::dontSendNotification);

    // Big, then small (hovered), then big again: if the small painter's height stayed on the
    // shared font, the second big image would differ from the first.
    const auto bigFirst = drawButton (big, bigButton);
    const auto smallImage = drawButton (small, smallButton, true);
    const auto bigAgain = drawButton (big, bigButton);

    EXPECT_TRUE (samePixels (bigFirst, bigAgain)) << "the other painter's height leaked into this one";
    // jmax keeps an image without white ink from dividing by zero; the ratio must lie within 0.3
    // of 28 / 16 = 1.75.
    const auto ratio = (float) inkHeight (bigFirst) / (float) juce::jmax (1, inkHeight (smallImage));
    EXPECT_NEAR (ratio, 28.0f / 16.0f, 0.3f);
}

//==============================================================================
namespace
{
// The range runs from 0 to 1 with no text box, so the value is the share of the travel; it is set
// without a notification.
void setUpSlider (juce::Slider& slider, juce::Slider::SliderStyle style, int width, int height, double value)
{
    slider.setSliderStyle (style);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0);
    slider.setValue (value, juce::dontSendNotification);
    slider.setBounds (0, 0, width, height);
}
} // namespace

TEST (SettingsSliderLAF, ThumbRunsFlushFromEndToEnd)
{
    // 200 × 20: the framework passes x = 10, w = 180, h = 20, so the thumb is 11.7 wide
    // (18 for the Repeater's slider) and travels from 0 to 188.3 (182).
    struct Case
    {
        const char* name;
        double value;
        int thumbX, trackX;
    };
    // Humanize at 0 has its thumb over 0 to 11.7, so x = 5 is thumb and x = 15 is track; at 1 it
    // covers 188.3 to 200, so x = 194 is thumb. At 0.5 its left edge is 0.5 × 188.3 = 94.15, so x
    // = 100 is thumb and x = 90 is track. The Repeater's 18-wide thumb covers 0 to 18 at 0 and 182
    // to 200 at 1.
    const Case cases[] = {
        { "Humanize", 0.0, 5, 195 }, { "Humanize", 1.0, 194, 5 },      { "Humanize", 0.0, 5, 15 },
        { "Humanize", 0.5, 100, 90 }, { "RepeaterSlider", 0.0, 15, 25 }, { "RepeaterSlider", 1.0, 185, 175 },
    };

    SettingsSliderLAF laf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.value));
        // The name given here is the one the painter uses to pick the Repeater's wider thumb.
        juce::Slider slider (c.name);
        slider.setLookAndFeel (&laf);
        setUpSlider (slider, juce::Slider::LinearHorizontal, 200, 20, c.value);

        const auto image = snapshot (slider);
        EXPECT_TRUE (pixelIs (image, c.thumbX, 10, paletteColour (&Palette::sliderThumb)));
        EXPECT_TRUE (pixelIs (image, c.trackX, 10, paletteColour (&Palette::sliderTrack)));
        slider.setLookAndFeel (nullptr);
    }
}

TEST (SettingsSliderLAF, ZoomAndPolySlidersMarkTheirDoubleClickValue)
{
    struct Case
    {
        const char* name;
        bool doubleClickEnabled;
        bool marked;
    };
    // Only a slider named Zoom or PolyRange that has a double-click value gets a mark; Humanize
    // gets none, and neither does Zoom without the double-click value.
    const Case cases[] = {
        { "Zoom", true, true },
        { "PolyRange", true, true },
        { "Humanize", true, false },
        { "Zoom", false, false },
    };

    SettingsSliderLAF laf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (c.name);
        slider.setLookAndFeel (&laf);
        setUpSlider (slider, juce::Slider::LinearHorizontal, 200, 20, 1.0);
        slider.setDoubleClickReturnValue (c.doubleClickEnabled, 0.5);

        // The mark's centre is 0.5 × 11.7 + 0.5 × 188.3 = 100, so it lights columns 99 and 100.
        const auto image = snapshot (slider);
        const auto trackRed = paletteColour (&Palette::sliderTrack).getRed();
        // At value 1 the thumb is far to the right, so columns 99 and 100 would otherwise be plain
        // track. A red more than 30 above the track's red counts as the mark, and x = 60 must be
        // plain track in every case.
        EXPECT_EQ (image.getPixelAt (99, 10).getRed() > trackRed + 30, c.marked);
        EXPECT_EQ (image.getPixelAt (100, 10).getRed() > trackRed + 30, c.marked);
        EXPECT_TRUE (pixelIs (image, 60, 10, paletteColour (&Palette::sliderTrack)));
        slider.setLookAndFeel (nullptr);
    }
}

TEST (MatrixSliderLAF, ThumbShowsTheVisibleShareAndFadesWhenAllIsVisible)
{
    // 10 × 200 vertical: the framework passes w = 10 and h = 190, so the thumb is
    // visibleFraction × 190 long with its top at value × (190 - length + 3).
    struct Case
    {
        float visibleFraction;
        double value;
        int sampleY;
        int thumbAlpha; // 0: only the track shows there
    };
    // With everything visible the thumb is faint (white at 0x26 over the bar); any share below
    // one, even 0.999, gives 0x7f. At 0.5 and value 1 the thumb is 95 long and its top is at 1 ×
    // (190 − 95 + 3) = 98, so y = 20 shows only the bar and y = 150 shows the thumb.
    const Case cases[] = {
        { 1.0f, 0.0, 20, 0x26 }, { 0.5f, 0.0, 20, 0x7f }, { 0.999f, 0.0, 20, 0x7f },
        { 0.5f, 1.0, 20, 0 },    { 0.5f, 1.0, 150, 0x7f },
    };

    MatrixSliderLAF laf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("visible " + juce::String (c.visibleFraction) + " value " + juce::String (c.value) + " y "
                      + juce::String (c.sampleY));
        // visibleFraction is a plain field that the painter reads when it draws, so it is set
        // before each snapshot.
        laf.visibleFraction = c.visibleFraction;
        juce::Slider slider;
        slider.setLookAndFeel (&laf);
        setUpSlider (slider, juce::Slider::LinearVertical, 10, 200, c.value);

        const auto bar = paletteColour (&Palette::bar);
        // The expected colour is white at the case's alpha laid over the bar, or the bar alone
        // where the thumb must not reach.
        const auto expected = c.thumbAlpha == 0 ? bar : bar.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) c.thumbAlpha));
        EXPECT_TRUE (pixelIs (snapshot (slider), 5, c.sampleY, expected));
        slider.setLookAndFeel (nullptr);
    }
}

TEST (StepSliderLAF, BarGrowsFromTheBottomInsideTheFrame)
{
    struct Case
    {
        double value;
        int sampleY;
        bool bar;
    };
    // At 0.5 the bar fills the lower half, so y = 75 is accent and y = 25 is the panel colour; at
    // 0 nothing is filled, even near the bottom; at 1 the bar reaches up to y = 6.
    const Case cases[] = { { 0.5, 75, true }, { 0.5, 25, false }, { 0.0, 90, false }, { 1.0, 6, true } };

    StepSliderLAF laf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("value " + juce::String (c.value) + " y " + juce::String (c.sampleY));
        juce::Slider slider;
        slider.setLookAndFeel (&laf);
        setUpSlider (slider, juce::Slider::LinearVertical, 20, 100, c.value);

        const auto image = snapshot (slider);
        EXPECT_TRUE (pixelIs (image, 10, c.sampleY,
                              c.bar ? paletteColour (&Palette::accent) : juce::Colour (Palette::pluginPanel)));
        // x = 1 and y = 98 lie in the frame, which keeps the background colour whatever the value.
        EXPECT_TRUE (pixelIs (image, 1, 50, juce::Colour (Palette::pluginBackground)));
        EXPECT_TRUE (pixelIs (image, 10, 98, juce::Colour (Palette::pluginBackground)));
        slider.setLookAndFeel (nullptr);
    }
}
