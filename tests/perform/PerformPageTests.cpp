/*
 * Tests of the perform page's quick-load slots, on a page rig of their own and in the main window.
 * They cover the layout of 20 slots a page in rows of four and how pages slide into place, the
 * click tolerance, the swipe threshold, how each slot state is drawn and what a face shows. They
 * also cover the slot menu, renaming, which areas a selection change repaints, loads that wait
 * while keys are held or that a controller asks for from an input thread, Delete, and when the
 * page shows over the matrix. The helpers record repainted areas through a cached component image
 * and build notes on channel 1.
 */
#include "perform/PerformRig.h"

#include <gtest/gtest.h>

#include <thread>

using namespace partivox::test;

namespace
{
/** Records every area a component and its children ask to have repainted, in the
    component's coordinates, and paints as usual. */
struct RepaintRecorder : juce::CachedComponentImage
{
    // Set as the component's cached image, the recorder is owned by the component (JUCE's
    // setCachedComponentImage takes ownership), which is why the tests create it with a bare new.
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}

    // Paints the component as it would paint without a cache, so recording leaves the page's looks
    // unchanged.
    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    // A whole-component invalidation is recorded as the full local bounds, so onlyWithin fails on
    // it unless a full-page rectangle is allowed.
    bool invalidateAll() override
    {
        areas.add (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    // RectangleList::add keeps the union of what was added, so containsRectangle asks whether an
    // area is covered, not whether it was added in one piece; the list grows until a test clears
    // it.
    juce::RectangleList<int> areas;
};

// True when every recorded area lies wholly inside at least one allowed rectangle; an empty list
// passes.
bool onlyWithin (const juce::RectangleList<int>& areas, std::initializer_list<juce::Rectangle<int>> allowed)
{
    for (const auto& area : areas)
        if (std::none_of (allowed.begin(), allowed.end(), [&area] (auto& a) { return a.contains (area); }))
            return false;
    return true;
}

// Note-on at velocity 100 and, below, note-off with release velocity 64, both on channel 1.
juce::MidiMessage noteOn (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
}
juce::MidiMessage noteOff (int note)
{
    return juce::MidiMessage::noteOff (1, note, (juce::uint8) 64);
}
} // namespace

TEST (PerformPage, SlotTwentyOneOpensPageTwoAtTheTopLeft)
{
    PerformPageRig rig;
    auto& page = rig.page;
    const auto& g = page.getGeometry();
    // Slot index 0 at rest on the first page, in page coordinates; the later checks compare other
    // slots against it.
    const auto topLeft = boundsOnPage (page, 0);
    ASSERT_TRUE (g.grid.contains (topLeft));
    // Within a quarter of a slot's size of the grid's top-left corner.
    EXPECT_LT (topLeft.getX() - g.grid.getX(), topLeft.getWidth() / 4) << "slot 1 at the grid's left edge";
    EXPECT_LT (topLeft.getY() - g.grid.getY(), topLeft.getHeight() / 4) << "slot 1 at the grid's top edge";
    EXPECT_EQ (boundsOnPage (page, 1).getY(), topLeft.getY()) << "four to a row";
    EXPECT_GT (boundsOnPage (page, 3).getX(), boundsOnPage (page, 2).getRight());
    EXPECT_EQ (boundsOnPage (page, 4).getX(), topLeft.getX()) << "slot 5 starts the second row";
    EXPECT_TRUE (g.grid.contains (boundsOnPage (page, 19)));
    // Index 20, the first slot of page 2, is laid out just right of the grid, out of view.
    EXPECT_FALSE (g.grid.intersects (boundsOnPage (page, 20))) << "page 2 waits right of the grid";

    // A click on the second dot shows page 2: slot 21 takes slot 1's place.
    rig.gestures->click (page.getPageSelector().getButton (1));
    EXPECT_EQ (rig.slots.getCurrentPage(), 1);
    // pagesSynced records each page change the page reports out; one click must report page 1
    // exactly once.
    EXPECT_EQ (rig.pagesSynced, std::vector<int>{1});
    for (int dot = 0; dot < QuickLoadSlots::numPages; ++dot)
        EXPECT_EQ (page.getPageSelector().getButton (dot).getToggleState(), dot == 1) << "dot " << dot;
    // Index 20 now rests exactly where index 0 rested.
    EXPECT_EQ (boundsOnPage (page, 20), topLeft);

    // The top-left cell now loads slot 21; slot 4 of page 1, hidden just left of the grid,
    // is out of the pointer's reach.
    rig.place (20, "Twenty-one");
    rig.place (3, "Four");
    // The first click, on the top-left cell, loads index 20; the second, 10 pixels left of the
    // grid where index 3 of page 1 lies hidden, must load nothing, so loads holds one name.
    rig.gestures->click (page, topLeft.toFloat().getCentre());
    rig.gestures->letTimePass (1000);
    rig.gestures->click (page, {(float) g.grid.getX() - 10.0f, (float) topLeft.getCentreY()});
    EXPECT_EQ (rig.loads, juce::StringArray ("Twenty-one"));
    EXPECT_EQ (rig.slots.getSelectedIndex(), 20);

    // The tablet turns to page 5: slot 100 sits bottom right, and the dots follow.
    rig.slots.setCurrentPage (4);
    EXPECT_EQ (boundsOnPage (page, 80), topLeft);
    // Index 99 rests where index 19 rests on the first page, the last cell of the grid.
    EXPECT_EQ (boundsOnPage (page, 99), g.slotOnPage (19, 0));
    EXPECT_TRUE (page.getPageSelector().getButton (4).getToggleState());
    EXPECT_FALSE (page.getPageSelector().getButton (1).getToggleState());
}

TEST (PerformPage, AClickLoadsOnlyWithinFourPixelsOnBothAxes)
{
    PerformPageRig rig;
    rig.place (6, "Seven");
    struct Case
    {
        float dx, dy;
        bool loads;
    };
    // The limit holds on each axis separately, not on distance: {-4, -4} is about 5.7 pixels away
    // and still loads, while {4, 5} fails on y alone.
    const Case cases[] = {{0, 0, true},  {4, 0, true},   {0, 4, true},   {-4, -4, true},
                          {5, 0, false}, {0, -5, false}, {-5, 3, false}, {4, 5, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        rig.loads.clear();
        // Presses at index 6's centre, moves by the case's offset, and releases there.
        rig.pressMoveRelease (rig.centreOf (6), {c.dx, c.dy});
        EXPECT_EQ (rig.loads.size(), c.loads ? 1 : 0);
        // Even a 5-pixel move that does not load must leave the pages at rest, on the first page.
        EXPECT_EQ (rig.page.getDragOffset(), 0) << "the pages rest again";
        EXPECT_EQ (boundsOnPage (rig.page, 6), rig.page.getGeometry().slotOnPage (6, 0));
        EXPECT_EQ (rig.slots.getCurrentPage(), 0);
    }

    // The name is part of the slot: a click on it loads too; an empty slot does nothing.
    rig.loads.clear();
    rig.gestures->letTimePass (1000);
    rig.gestures->click (rig.page.getSlotView (6).getNameLabel());
    rig.gestures->letTimePass (1000);
    // Index 7 has no preset, so this second click adds nothing to loads.
    rig.gestures->click (rig.page.getSlotView (7));
    EXPECT_EQ (rig.loads, juce::StringArray ("Seven"));
}

TEST (PerformPage, ASwipeTurnsThePageOnlyBeyondThirtyPercentOfTheGrid)
{
    PerformPageRig rig (1000, 600);
    const auto gridWidth = rig.page.getGeometry().grid.getWidth();
    // With the rig 1000 by 600 the grid is 900 wide, so a drag of exactly 270 stays and 271 turns.
    ASSERT_EQ (gridWidth, 900) << "30 % is then exactly 270 pixels";

    struct Case
    {
        int fromPage, dx, toPage;
    };
    // The first four cases probe the threshold in both directions; {2, -300} turns forward; {4,
    // -600} from the last page and {0, 600} from the first stay put; {3, 10} is too small to turn.
    const Case cases[] = {{0, -270, 0}, {0, -271, 1}, {1, 270, 1}, {1, 271, 0},
                          {2, -300, 3}, {4, -600, 4}, {0, 600, 0}, {3, 10, 3}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromPage) + " by " + juce::String (c.dx));
        rig.slots.setCurrentPage (c.fromPage);
        rig.pagesSynced.clear();
        // Index 5 of the starting page, so the pressed slot is in view whatever the page.
        const auto slot = c.fromPage * QuickLoadSlots::slotsPerPage + 5;
        const auto rest = boundsOnPage (rig.page, slot);
        const auto from = rest.toFloat().getCentre();

        rig.gestures->letTimePass (1000);
        rig.gestures->press (rig.page, from);
        // The vertical drift of 3 and then 6 pixels must not move the slots: the offset follows dx
        // only.
        rig.gestures->drag (rig.page, from + juce::Point<float> ((float) c.dx / 2.0f, 3.0f));
        rig.gestures->drag (rig.page, from + juce::Point<float> ((float) c.dx, 6.0f));
        EXPECT_EQ (rig.page.getDragOffset(), c.dx);
        EXPECT_EQ (boundsOnPage (rig.page, slot), rest.translated (c.dx, 0)) << "the pages follow the pointer sideways only";
        rig.gestures->release (rig.page, from + juce::Point<float> ((float) c.dx, 6.0f));

        EXPECT_EQ (rig.slots.getCurrentPage(), c.toPage);
        // One entry in pagesSynced only when the page actually changed.
        EXPECT_EQ (rig.pagesSynced, c.toPage == c.fromPage ? std::vector<int>() : std::vector<int>{c.toPage});
        EXPECT_EQ (rig.page.getDragOffset(), 0);
        // The first slot of the shown page rests in the grid's first cell.
        EXPECT_EQ (boundsOnPage (rig.page, c.toPage * QuickLoadSlots::slotsPerPage), rig.page.getGeometry().slotOnPage (0, 0))
            << "the shown page rests in the grid";
        EXPECT_TRUE (rig.page.getPageSelector().getButton (c.toPage).getToggleState());
    }
    EXPECT_TRUE (rig.loads.isEmpty()) << "a swipe loads nothing";

    // Hidden in the middle of a swipe (Tab shows the matrix), the page shows again at rest.
    const auto from = rig.centreOf (62);
    rig.gestures->letTimePass (1000);
    rig.gestures->press (rig.page, from);
    rig.gestures->drag (rig.page, from + juce::Point<float> (-120.0f, 0.0f));
    ASSERT_EQ (rig.page.getDragOffset(), -120);
    rig.page.setVisible (false);
    rig.page.setVisible (true);
    // Hiding and showing again drops the drag: the offset is back to 0 and the slot at its rest
    // cell.
    EXPECT_EQ (rig.page.getDragOffset(), 0);
    EXPECT_EQ (boundsOnPage (rig.page, 62), rig.page.getGeometry().slotOnPage (62, 3));
    rig.gestures->release (rig.page, from + juce::Point<float> (-120.0f, 0.0f));
    // The release after the page shows again turns nothing: a drag of -120 from rest stays on page
    // 3.
    EXPECT_EQ (rig.slots.getCurrentPage(), 3);
}

TEST (PerformPage, SlotsDrawEveryState)
{
    PerformPageRig rig;
    rig.place (1, "Assigned");
    rig.place (2, "Selected");
    rig.place (3, "Waiting");
    const auto missing = rig.place (4, "Missing");
    // Index 2 loads and becomes selected; with a key held, the request for index 3 only marks it
    // waiting; the deleted file then leaves index 4 missing.
    rig.slots.requestLoad (2);
    rig.holdKey();
    rig.slots.requestLoad (3);
    missing.deleteFile();

    using Look = QuickLoadSlotView::Face::Look;
    auto& page = rig.page;
    const auto background = Palette::background;

    // Empty: the page's background inside a thin outline, and a "+".
    auto& empty = page.getSlotView (0);
    EXPECT_EQ (empty.getFace().look, Look::empty);
    EXPECT_EQ (fillOf (empty), background);
    const auto emptyPicture = pictureOf (empty);
    // The brightest of the first five pixels on the middle row must beat the background by 0.15:
    // that is the outline.
    float edge = 0.0f;
    for (int x = 0; x < 5; ++x)
        edge = juce::jmax (edge, emptyPicture.getPixelAt (x, emptyPicture.getHeight() / 2).getBrightness());
    EXPECT_GT (edge, background.getBrightness() + 0.15f) << "the outline";
    // Counts pixels whose red and blue lie within 12 of the control colour (green is not
    // compared): the "+".
    int plus = 0;
    for (int y = 0; y < emptyPicture.getHeight(); ++y)
        for (int x = 0; x < emptyPicture.getWidth(); ++x)
        {
            const auto c = emptyPicture.getPixelAt (x, y);
            plus +=
                std::abs (c.getRed() - Palette::control.getRed()) < 12 && std::abs (c.getBlue() - Palette::control.getBlue()) < 12
                    ? 1
                    : 0;
        }
    EXPECT_GT (plus, 10) << "the \"+\"";

    EXPECT_EQ (fillOf (page.getSlotView (1)), Palette::emptySlot);
    EXPECT_EQ (fillOf (page.getSlotView (2)), Palette::accent);
    EXPECT_EQ (page.getSlotView (2).getFace().look, Look::selected);

    // Waiting: the assigned face with an inner outline.
    EXPECT_EQ (fillOf (page.getSlotView (3)), Palette::emptySlot);
    // A waiting slot's inner edge stands well above the assigned fill, while plain assigned slot 1
    // stays barely above it.
    EXPECT_GT (innerEdgeBrightness (page.getSlotView (3)), Palette::emptySlot.getBrightness() + 0.2f);
    EXPECT_LT (innerEdgeBrightness (page.getSlotView (1)), Palette::emptySlot.getBrightness() + 0.05f);

    // A file gone missing: the slot looks empty, its name is not drawn.
    auto& gone = page.getSlotView (4);
    EXPECT_EQ (gone.getFace().look, Look::empty);
    EXPECT_EQ (fillOf (gone), background);
    EXPECT_TRUE (gone.getFace().name.isEmpty());
    const auto label = gone.getNameLabel().getBounds();
    const auto gonePicture = pictureOf (gone);
    // Inset 2 pixels vertically and 4 horizontally from the label's bounds; every pixel inside
    // must be bare background.
    for (int y = label.getY() + 2; y < label.getBottom() - 2; ++y)
        for (int x = label.getX() + 4; x < label.getRight() - 4; ++x)
            ASSERT_EQ (gonePicture.getPixelAt (x, y), background) << "nothing written where the name was";
}

TEST (PerformPage, FacesShowTheNameTheSplitsAndVoicesAndTheInstruments)
{
    PerformPageRig rig;
    const juce::String forty ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    // fileToChoose is the file the rig hands back when the page asks the user to pick a preset.
    rig.fileToChoose = writePresetFile (rig.folder.getChildFile ("Tutti.xml"), 8, {"Violins", "", forty});
    ASSERT_EQ (forty.length(), 40);

    // A double click on an empty slot assigns a preset the user picks.
    rig.gestures->doubleClick (rig.page, rig.centreOf (9));
    // Assigning goes through a chooser, so the test pumps until the slot has a preset.
    pumpUntil ([&] { return rig.slots.getSlot (9).hasPreset(); }, 2000);

    const auto face = rig.page.getSlotView (9).getFace();
    EXPECT_EQ (face.look, QuickLoadSlotView::Face::Look::selected) << "assigning loads it";
    EXPECT_EQ (face.name, "Tutti");
    // "| 8 |" is eight voices with no splits; the split preset below shows "L | 3 | M".
    EXPECT_EQ (face.description, "| 8 |");
    // The empty voice name is left out and the 40-character name is cut to its first 30
    // characters.
    EXPECT_EQ (face.instruments, "Violins, " + forty.substring (0, 30));
    // The face numbers slots from one: index 9 shows "10".
    EXPECT_EQ (face.number, "10");

    // Both splits on, three voices.
    rig.fileToChoose = writePresetFile (rig.folder.getChildFile ("Split.xml"), 3, {}, true, true);
    rig.gestures->letTimePass (1000);
    rig.gestures->doubleClick (rig.page, rig.centreOf (10));
    pumpUntil ([&] { return rig.slots.getSlot (10).hasPreset(); }, 2000);
    EXPECT_EQ (rig.page.getSlotView (10).getFace().description, "L | 3 | M");
}

TEST (PerformPage, TheRightButtonOpensTheSlotMenuWhoseItemsActOnTheSlot)
{
    PerformPageRig rig;
    auto& box = rig.page.getSlotView (12).getMenuBox();
    // fileToSave is the file the rig's save dialog hands back.
    rig.fileToSave = writePresetFile (rig.folder.getChildFile ("Created.xml"), 4);

    rig.gestures->letTimePass (1000);
    rig.gestures->click (rig.page, rig.centreOf (12), juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (box.isPopupActive());
    EXPECT_TRUE (rig.loads.isEmpty()) << "the right button loads nothing";

    // The menu as the framework shows it: the keys pick "Create new preset".
    auto& desktop = juce::Desktop::getInstance();
    auto* menu = desktop.getComponent (desktop.getNumComponents() - 1);
    ASSERT_NE (menu, &rig.window) << "no pop-up menu window";
    Gestures menuKeys (*menu);
    // Down twice and Return choose the item the comment above names.
    menuKeys.key (juce::KeyPress::downKey);
    menuKeys.key (juce::KeyPress::downKey);
    menuKeys.key (juce::KeyPress::returnKey);
    // Waits until a save dialog has run and the menu has closed, then pumps a little more before
    // checking the slot.
    pumpUntil ([&] { return rig.saveDialogs > 0 && !box.isPopupActive(); }, 2000);
    pumpMessages (20);

    EXPECT_EQ (rig.saveDialogs, 1);
    EXPECT_EQ (rig.slots.getSlot (12).getPresetFile(), rig.fileToSave.getFullPathName());
    EXPECT_TRUE (rig.slots.getSlot (12).isSelected());
    // The created preset has four voices and no splits, so the face reads "| 4 |".
    EXPECT_EQ (rig.page.getSlotView (12).getFace().description, "| 4 |");

    // A second right click closes an open menu.
    rig.gestures->letTimePass (1000);
    rig.gestures->click (rig.page, rig.centreOf (12), juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (box.isPopupActive());
    rig.gestures->letTimePass (1000);
    rig.gestures->click (rig.page, rig.centreOf (12), juce::ModifierKeys::rightButtonModifier);
    pumpUntil ([&] { return !box.isPopupActive(); }, 2000);
    EXPECT_FALSE (box.isPopupActive());

    // "Clear Slot", chosen as the menu chooses: the slot empties, its file stays.
    box.setSelectedId (SlotMenuBox::clearSlotId, juce::sendNotificationSync);
    EXPECT_EQ (rig.page.getSlotView (12).getFace().look, QuickLoadSlotView::Face::Look::empty);
    EXPECT_FALSE (rig.slots.getSlot (12).isSelected());
    EXPECT_TRUE (rig.fileToSave.existsAsFile());
    // The box goes back to no selection after acting; a JUCE combo box notifies only on a change,
    // so choosing Clear Slot again still acts.
    EXPECT_EQ (box.getSelectedId(), 0) << "the same item can be chosen again";
}

TEST (PerformPage, ADoubleClickOnTheNameRenamesAndARefusedNameSaysWhy)
{
    PerformPageRig rig;
    const auto strings = rig.place (2, "Strings");
    // Slots 2 and 9 share the Strings file; Brass.xml is there to collide with.
    rig.slots.getSlot (9).setPresetFile (strings);
    writePresetFile (rig.folder.getChildFile ("Brass.xml"), 2);

    // Double-clicks slot 2's name, types into the field that opens and ends with finalKey, Return
    // unless told otherwise.
    const auto rename = [&rig] (const juce::String& typed, int finalKey = juce::KeyPress::returnKey)
    {
        auto& label = rig.page.getSlotView (2).getNameLabel();
        rig.gestures->letTimePass (1000);
        rig.gestures->doubleClick (label, label.getLocalBounds().toFloat().getCentre());
        auto* field = label.getCurrentTextEditor();
        EXPECT_NE (field, nullptr) << "the name's field opens";
        // If the field does not open, the failure is recorded and typing is skipped, so the
        // remaining cases still run.
        if (field != nullptr)
        {
            EXPECT_TRUE (Gestures::typeInto (*field, typed, finalKey));
        }
        pumpMessages (10);
    };

    // Refused names leave the slot as it was and say why.
    struct Case
    {
        const char* typed;
        const char* reasonMentions;
    };
    // An existing name, a name with a path separator, "..", and a blank name; each refusal's
    // reason must mention the paired text.
    const Case refused[] = {{"Brass", "already exists"}, {"../Brass", "/"}, {"..", ".."}, {"   ", "empty"}};
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.typed);
        rig.refusals.clear();
        rename (c.typed);
        ASSERT_EQ (rig.refusals.size(), 1);
        EXPECT_TRUE (rig.refusals[0].contains (c.reasonMentions)) << rig.refusals[0];
        EXPECT_TRUE (strings.existsAsFile());
        EXPECT_EQ (rig.page.getSlotView (2).getFace().name, "Strings");
        EXPECT_EQ (rig.page.getSlotView (2).getNameLabel().getText(), "Strings");
    }

    // Escape keeps the old name and says nothing.
    rig.refusals.clear();
    rename ("Violas", juce::KeyPress::escapeKey);
    EXPECT_TRUE (strings.existsAsFile());
    EXPECT_TRUE (rig.refusals.isEmpty());

    // A good name moves the file; every slot on it shows the new name.
    rename ("Violas");
    EXPECT_TRUE (rig.refusals.isEmpty());
    EXPECT_FALSE (strings.exists());
    EXPECT_TRUE (rig.folder.getChildFile ("Violas.xml").existsAsFile());
    EXPECT_EQ (rig.page.getSlotView (2).getFace().name, "Violas");
    EXPECT_EQ (rig.page.getSlotView (9).getFace().name, "Violas");
}

TEST (PerformPage, ASelectionChangeRepaintsTheTwoSlotsThatChangedNotThePage)
{
    PerformPageRig rig;
    rig.place (3, "Three");
    rig.place (14, "Fourteen");
    rig.place (5, "Five");
    rig.slots.requestLoad (3);
    // The page takes ownership of the recorder; slot 3 is selected before recording begins.
    auto* recorder = new RepaintRecorder (rig.page);
    rig.page.setCachedComponentImage (recorder);
    pumpMessages (20);

    // Rest bounds in page coordinates, the coordinates the recorder records in.
    const auto three = boundsOnPage (rig.page, 3), fourteen = boundsOnPage (rig.page, 14), five = boundsOnPage (rig.page, 5);

    // A click: slot 4 loses the selection, slot 15 takes it.
    recorder->areas.clear();
    rig.gestures->letTimePass (1000);
    rig.gestures->click (rig.page, fourteen.toFloat().getCentre());
    ASSERT_TRUE (rig.slots.getSlot (14).isSelected());
    EXPECT_TRUE (recorder->areas.containsRectangle (three));
    EXPECT_TRUE (recorder->areas.containsRectangle (fourteen));
    // onlyWithin catches any repaint spreading beyond the two slots, such as the whole page.
    EXPECT_TRUE (onlyWithin (recorder->areas, {three, fourteen})) << "repainted beyond the two slots";

    // The tablet's request takes the same road.
    recorder->areas.clear();
    // The request from the model returns the selection to slot 3; only slots 3 and 14 may repaint.
    rig.slots.requestLoad (3);
    EXPECT_TRUE (recorder->areas.containsRectangle (three));
    EXPECT_TRUE (onlyWithin (recorder->areas, {three, fourteen}));

    // A waiting mark that moves repaints the slot it leaves and the slot it goes to.
    rig.holdKey();
    // With a key held, the request for 14 marks it waiting; moving the mark to 5 may repaint only
    // 14 and 5, not selected slot 3.
    rig.slots.requestLoad (14);
    recorder->areas.clear();
    rig.slots.requestLoad (5);
    EXPECT_TRUE (recorder->areas.containsRectangle (five));
    EXPECT_TRUE (onlyWithin (recorder->areas, {fourteen, five}));
    rig.releaseKeys();
}

TEST (PerformPage, HeldKeysMakeAClickWaitUntilTheyAreUp)
{
    PerformWindowRig rig;
    // Brass is placed with 2, and two active voices are expected once it has loaded.
    const auto strings = rig.place (0, "Strings", 3);
    const auto solo = rig.place (1, "Solo", 1);
    const auto brass = rig.place (2, "Brass", 2);
    auto& presets = rig.main->getCore().getPresets();
    auto& page = rig.page();
    ASSERT_TRUE (page.isVisible());

    rig.clickSlot (0);
    ASSERT_EQ (presets.getCurrentPath(), strings.getFullPathName());

    // A key held on an input: the click marks the slot waiting and loads nothing.
    rig.playFromInputThread (noteOn (60));
    rig.clickSlot (1);
    EXPECT_TRUE (rig.slot (1).isWaiting());
    EXPECT_EQ (presets.getCurrentPath(), strings.getFullPathName());
    EXPECT_GT (innerEdgeBrightness (page.getSlotView (1)), Palette::emptySlot.getBrightness() + 0.2f);

    // A second request moves the mark.
    rig.clickSlot (2);
    EXPECT_FALSE (rig.slot (1).isWaiting());
    EXPECT_TRUE (rig.slot (2).isWaiting());
    EXPECT_LT (innerEdgeBrightness (page.getSlotView (1)), Palette::emptySlot.getBrightness() + 0.05f);
    EXPECT_GT (innerEdgeBrightness (page.getSlotView (2)), Palette::emptySlot.getBrightness() + 0.2f);

    // The key comes up. Before the engine's load reaches the message thread, a click on
    // the waiting slot does nothing: the engine will load it.
    rig.playFromInputThread (noteOff (60));
    rig.clickSlot (2);
    EXPECT_EQ (presets.getCurrentPath(), strings.getFullPathName());
    EXPECT_TRUE (rig.slot (2).isWaiting());

    // The engine's load arrives on the message thread some time after the key is up; the test
    // waits up to 2000 for it.
    ASSERT_TRUE (pumpUntil ([&] { return presets.getCurrentPath() == brass.getFullPathName(); }, 2000));
    EXPECT_TRUE (rig.slot (2).isSelected());
    EXPECT_FALSE (rig.slot (2).isWaiting());
    EXPECT_FALSE (rig.slot (0).isSelected());
    EXPECT_EQ (fillOf (page.getSlotView (2)), Palette::accent);
    EXPECT_EQ (fillOf (page.getSlotView (0)), Palette::emptySlot);
    EXPECT_EQ (rig.main->getCore().getMatrix().getNumActiveVoices(), 2);
    juce::ignoreUnused (solo);
}

TEST (PerformPage, AControllerRequestFromAnInputThreadReachesTheSlotOnTheMessageThread)
{
    PerformWindowRig rig;
    rig.place (7, "Pad", 2);
    auto* recorder = new RepaintRecorder (rig.page());
    rig.page().setCachedComponentImage (recorder);
    const auto seven = boundsOnPage (rig.page(), 7);

    // Controller 31 asks for slot 8 while a key is held: the input thread only posts.
    rig.playFromInputThread (noteOn (64));
    pumpMessages (10);
    recorder->areas.clear();
    // Value 7 asks for index 7; right after the post the slot is not yet waiting and nothing has
    // repainted.
    rig.playFromInputThread (juce::MidiMessage::controllerEvent (1, 31, 7));
    EXPECT_FALSE (rig.slot (7).isWaiting());
    EXPECT_TRUE (recorder->areas.isEmpty());

    // Once the post reaches the message thread, only slot 7's area is repainted.
    ASSERT_TRUE (pumpUntil ([&] { return rig.slot (7).isWaiting(); }, 2000));
    EXPECT_TRUE (onlyWithin (recorder->areas, {seven}));
    EXPECT_TRUE (recorder->areas.containsRectangle (seven));
    EXPECT_TRUE (rig.page().getSlotView (7).getFace().waiting);
    // Releasing the note lets the waiting slot load, which the test waits for.
    rig.playFromInputThread (noteOff (64));
    pumpUntil ([&] { return rig.slot (7).isSelected(); }, 2000);
}

TEST (PerformPage, DeleteClearsOnlyASelectedSlotWhoseFileExists)
{
    PerformWindowRig rig;
    rig.place (5, "Keep", 2);
    const auto gone = rig.place (6, "Gone", 2);
    rig.clickSlot (5);
    ASSERT_TRUE (rig.slot (5).isSelected());
    // Focus goes to the main window so the key presses reach it.
    ASSERT_TRUE (rig.gestures->focus (*rig.main));

    // key returns true when the press was handled: here Delete clears the selected slot.
    EXPECT_TRUE (rig.gestures->key (juce::KeyPress::deleteKey));
    EXPECT_EQ (rig.page().getSlotView (5).getFace().look, QuickLoadSlotView::Face::Look::empty);
    EXPECT_EQ (fillOf (rig.page().getSlotView (5)), Palette::background);
    EXPECT_TRUE (rig.slot (5).getPresetFile().isEmpty());
    // Only the selected slot is cleared; slot 6 keeps its preset.
    EXPECT_EQ (rig.page().getSlotView (6).getFace().look, QuickLoadSlotView::Face::Look::assigned);

    // Nothing selected: Delete is left to others. A selected slot whose file went missing
    // looks empty and keeps its place.
    EXPECT_FALSE (rig.gestures->key (juce::KeyPress::deleteKey));
    rig.clickSlot (6);
    ASSERT_TRUE (rig.slot (6).isSelected());
    gone.deleteFile();
    // Selected but with its file deleted, the slot leaves Delete unhandled, keeps its file path
    // and shows as empty.
    EXPECT_FALSE (rig.gestures->key (juce::KeyPress::deleteKey));
    EXPECT_EQ (rig.slot (6).getPresetFile(), gone.getFullPathName());
    EXPECT_EQ (rig.page().getSlotView (6).getFace().look, QuickLoadSlotView::Face::Look::empty);
}

TEST (PerformPage, ShowsOverTheMatrixExactlyWhilePerformIsOn)
{
    PerformWindowRig rig (false);
    auto& switches = rig.main->getCore().getSwitches();
    auto& page = rig.page();
    // Built this way the rig starts with the perform page hidden.
    EXPECT_FALSE (page.isVisible());

    rig.gestures->click (rig.main->getMenuBar().getPerformButton());
    EXPECT_EQ (switches.getPage(), SwitchesModel::Page::perform);
    EXPECT_TRUE (page.isVisible());
    const auto& layout = rig.main->getLayout();
    EXPECT_EQ (page.getBounds(), layout.performPage);
    EXPECT_EQ (page.getY(), layout.matrix.getY());
    // The page starts at the matrix's top and ends above the matrix footer.
    EXPECT_LE (page.getBottom(), layout.matrix.getBottom() - (int) layout.matrixFooterHeight) << "the matrix footer stays free";

    // Switching to orchestrate hides the page again.
    rig.gestures->click (rig.main->getMenuBar().getOrchestrateButton());
    EXPECT_FALSE (page.isVisible());
}
