/*
 * Screenshot tests for the perform page. One drives the whole main window through assigned,
 * selected, waiting and missing slots, a swipe caught halfway and the slot menu, saving each
 * picture when asked and checking pixel counts. The other lays out the rename-refused dialog alone
 * and checks where its button sits and that its text is drawn.
 */
#include "perform/PerformRig.h"
#include "perform/RenameRefusedDialog.h"

#include <gtest/gtest.h>

#include <thread>

using namespace partivox::test;

namespace
{
// Counts pixels in the area that equal the colour exactly, with no tolerance for anti-aliasing;
// the area is not clipped to the image, so callers pass areas inside it.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;
    return n;
}
} // namespace

// The perform page in the main window as a player meets it after a first start (the
// factory presets on their slots): empty, assigned, selected and waiting slots, a slot
// whose file went missing, page 2 sliding in under a swipe, and the slot menu.
TEST (PerformPageScreenshots, EveryStateASwipeAndTheMenu)
{
    PerformWindowRig rig;
    auto& page = rig.page();
    rig.place (1, "Full Orchestra", 8);
    // A five-voice preset with one very long voice name, written into the presets folder and set
    // on slot 2 directly rather than through place.
    writePresetFile (PresetManager::getPresetsFolder().getChildFile ("Strings Divisi.xml"), 5,
                     {"Violins I", "Violins II", "Violas", "Cellos", "Double Basses con sordino e sul tasto"}, true);
    rig.slot (2).setPresetFile (PresetManager::getPresetsFolder().getChildFile ("Strings Divisi.xml"));
    // The file is deleted right after placing, so slot 3 shows as a slot whose file went missing.
    rig.place (3, "Gone", 2).deleteFile();
    // Slot 4 loads; then, with a note held from the input thread, the click on slot 2 only marks
    // it waiting, leaving slot 4 selected.
    rig.clickSlot (4);
    rig.playFromInputThread (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.clickSlot (2);
    ASSERT_TRUE (rig.slot (4).isSelected());
    ASSERT_TRUE (rig.slot (2).isWaiting());

    const auto snapshot = [&rig] { return rig.main->createComponentSnapshot (rig.main->getLocalBounds(), true, 1.0f); };
    const auto still = snapshot();
    // Offset by the page's position so the grid matches the main window's snapshot coordinates.
    const auto grid = page.getGeometry().grid + page.getPosition();
    // The accent fill marks the selected slot and the emptySlot fill marks assigned ones; both
    // counts are lower bounds.
    EXPECT_GT (countPixels (still, grid, Palette::accent), 1000) << "the selected slot";
    EXPECT_GT (countPixels (still, grid, Palette::emptySlot), 5000) << "assigned slots";
    saveScreenshotIfAsked (still, "perform-page.png");

    // Page 2 slides in under a swipe of 40 % to the left.
    const auto from = page.getGeometry().slotOnPage (6, 0).toFloat().getCentre();
    // Negative, so the swipe goes left: 40 % of the grid width, beyond the 30 % a page turn needs.
    const auto by = -0.4f * (float) page.getGeometry().grid.getWidth();
    rig.gestures->letTimePass (1000);
    rig.gestures->press (page, from);
    // Two drag steps, half and then the full distance, with the snapshot taken before release so
    // the page is caught mid-slide.
    rig.gestures->drag (page, from + juce::Point<float> (0.5f * by, 0.0f));
    rig.gestures->drag (page, from + juce::Point<float> (by, 0.0f));
    const auto swiping = snapshot();
    EXPECT_TRUE (page.getGeometry().grid.intersects (boundsOnPage (page, 20))) << "page 2 shows at the right";
    // Counts grid pixels that differ between the still and the swipe; more than a quarter of the
    // grid must change.
    int changed = 0;
    for (int y = grid.getY(); y < grid.getBottom(); ++y)
        for (int x = grid.getX(); x < grid.getRight(); ++x)
            changed += swiping.getPixelAt (x, y) != still.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, grid.getWidth() * grid.getHeight() / 4) << "the slots moved";
    saveScreenshotIfAsked (swiping, "perform-page-swipe.png");
    rig.gestures->release (page, from + juce::Point<float> (by, 0.0f));
    // Released past the threshold, the page turns to index 1, the second page.
    EXPECT_EQ (rig.slots().getCurrentPage(), 1);

    // The slot menu on an empty slot of page 2.
    rig.gestures->letTimePass (1000);
    rig.gestures->click (page, page.getGeometry().slotOnPage (21, 1).toFloat().getCentre(),
                         juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (page.getSlotView (21).getMenuBox().isPopupActive());
    auto& desktop = juce::Desktop::getInstance();
    // The newest desktop component is taken to be the pop-up menu; comparing it with the rig's
    // window catches the case where no menu window opened.
    auto* menu = desktop.getComponent (desktop.getNumComponents() - 1);
    ASSERT_NE (menu, &rig.window);
    saveScreenshotIfAsked (menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f), "perform-slot-menu.png");
    juce::PopupMenu::dismissAllActiveMenus();

    // Releasing the note lets waiting slot 2 load, and the test waits for it so nothing is left
    // pending at the end.
    rig.playFromInputThread (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64));
    pumpUntil ([&] { return rig.slot (2).isSelected(); }, 2000);
}

TEST (PerformPageScreenshots, RenameRefusedDialog)
{
    RenameRefusedDialog dialog ("A preset named \"Brass\" already exists.");
    // The dialog has no parent here, so resized is called by hand to lay it out; the button is
    // then expected centred near x 175 and below y 100.
    dialog.resized();
    const auto button = dialog.getButtonArea (0);
    EXPECT_NEAR (button.getCentreX(), 175.0f, 1.0f);
    EXPECT_GT (button.getY(), 100.0f) << "the button in the bottom third";
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    // Counts bright pixels (brightness above 0.5) in the band of 90 rows by 350 columns above the
    // button, where the reason's text is drawn.
    int text = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 350; ++x)
            text += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (text, 200) << "the reason is drawn";
    saveScreenshotIfAsked (image, "rename-refused-dialog.png");
}
