/*
 * Drives the matrix editor inside a MatrixRig with simulated mouse and key gestures. Each test
 * checks that the model, the widgets and the painted pixels agree. Each test builds its own rig.
 * rig.stateChanges is zeroed before an action and afterwards counts the notifications the remote
 * would receive. Painted results are read through MatrixRig::snapshot and countPixels and compared
 * against Palette colours.
 */
#include "MatrixRig.h"
#include "matrix/PluginInstaller.h"

using namespace partivox::test;

namespace
{
// Centre of a component in its own coordinates, as a float point for positioning gestures.
juce::Point<float> centreOf (juce::Component& c)
{
    return c.getLocalBounds().toFloat().getCentre();
}
} // namespace

TEST (MatrixEditor, VoiceSelectorKeepsTheLitButtonsABlockFromOne)
{
    struct Case
    {
        int lit, click, expected;
    };
    // lit is the voice count before, click is the 1-based button, expected is the count after.
    // Clicking inside or beyond the lit block lights up to that button ({4,2,2}, {4,6,6}).
    // Clicking the last lit button drops it ({4,4,3}, {8,8,7}). With a single voice lit, clicking
    // button 1 keeps it lit ({1,1,1}).
    const Case cases[] = {{4, 2, 2}, {4, 4, 3}, {4, 6, 6}, {4, 1, 1}, {8, 8, 7}, {0, 3, 3}, {1, 1, 1}};

    MatrixRig rig;
    auto& selector = rig.editor.getVoiceSelector();
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lit " + juce::String (c.lit) + ", click " + juce::String (c.click));
        rig.matrix.setNumActiveVoices (c.lit);
        // Zeroed for each case, so the check below counts only this click's notifications.
        rig.stateChanges = 0;
        rig.gestures->click (selector.getButton (c.click));
        EXPECT_EQ (rig.matrix.getNumActiveVoices(), c.expected);
        // The lit buttons must form one block from 1 up to the new count, with none lit beyond it.
        for (int k = 1; k <= MatrixModel::numVoices; ++k)
            EXPECT_EQ (selector.getButton (k).getToggleState(), k <= c.expected) << "button " << k;
        EXPECT_GE (rig.stateChanges, 1) << "the remote hears of it";
    }

    // Button k stands under voice column k - 1.
    for (int k = 1; k <= MatrixModel::numVoices; ++k)
    {
        // Both rectangles are converted to window coordinates, because the button and the cell
        // have different parents.
        const auto button = rig.window.getLocalArea (&selector, selector.getButton (k).getBounds());
        // Cell columns count from 0, so button k is compared with column k - 1.
        const auto cell = rig.window.getLocalArea (&rig.editor.getRow (0), rig.editor.getCell (0, k - 1).getBounds());
        EXPECT_NEAR (button.getCentreX(), cell.getCentreX(), 1) << "button " << k;
    }
}

TEST (MatrixEditor, ACellTogglesOnAClickOrOnADragOfAThirdOfItsHeightAndTheRemoteHearsOfBoth)
{
    struct Case
    {
        const char* gesture;
        float pressAt, moveBy; // in cell heights, from the cell's top
        bool toggles;
    };
    // Pressed near an edge, so that a drag just short of the threshold ends outside the cell
    // and counts as neither a click nor a drag.
    const Case cases[] = {
        {"click", 0.5f, 0.0f, true},        {"drag down 0.3", 0.8f, 0.3f, true},   {"drag down 0.29", 0.8f, 0.29f, false},
        {"drag up 0.3", 0.2f, -0.3f, true}, {"drag up 0.29", 0.2f, -0.29f, false}, {"small drag inside", 0.5f, 0.2f, true},
    };

    // A move of 0.3 cell heights counts as a drag and toggles. A move of 0.29 from 0.8 ends at
    // 1.09, below the cell, so it is neither a click nor a drag; likewise 0.2 - 0.29 = -0.09 ends
    // above the top. A move of 0.2 from 0.5 ends at 0.7, still inside, so it still toggles.
    MatrixRig rig;
    // Voice 3 is an ordinary grid column; the two split voices must behave the same way.
    for (int voice : {3, MatrixModel::lowerSplitVoice, MatrixModel::upperSplitVoice})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.gesture) + " on voice " + juce::String (voice));
            auto& cell = rig.editor.getCell (2, voice);
            const auto h = (float) cell.getHeight();
            const auto x = 0.5f * (float) cell.getWidth();
            const bool before = rig.matrix.getCell (2, voice);
            rig.stateChanges = 0;

            // A hover move comes before the press, as a real pointer would make one. The release
            // lands where the last drag ended, and that point decides whether the gesture ends
            // inside the cell.
            rig.gestures->move (cell, {x, c.pressAt * h});
            rig.gestures->press (cell, {x, c.pressAt * h});
            rig.gestures->drag (cell, {x, (c.pressAt + 0.5f * c.moveBy) * h});
            rig.gestures->drag (cell, {x, (c.pressAt + c.moveBy) * h});
            rig.gestures->release (cell, {x, (c.pressAt + c.moveBy) * h});

            // before != toggles flips the stored state only when the case toggles. The state is
            // read from the model first, because earlier cases leave cells lit.
            EXPECT_EQ (rig.matrix.getCell (2, voice), before != c.toggles);
            EXPECT_EQ (MatrixRig::showsLit (cell), rig.matrix.getCell (2, voice));
            // Exactly one notification for a toggle, and none for an ignored gesture.
            EXPECT_EQ (rig.stateChanges, c.toggles ? 1 : 0);
        }
    }
}

TEST (MatrixEditor, PolyRangeSliderStandsOnTheKeysNeverInvertsAndHidesTheHandlesOfSplitsThatAreOff)
{
    MatrixRig rig;
    auto& slider = rig.editor.getPolyRangeSlider();
    auto& keyboard = rig.keyboard;
    // One key centre per key; atKey below indexes them from note 21.
    ASSERT_EQ (slider.getKeyCentres().size(), KeyboardRange::numKeys);

    // Each handle stands on its key.
    for (int note : {21, 36, 60, 61, 84, 109})
    {
        SCOPED_TRACE (note);
        // Handle and key are compared in window coordinates and must share a centre to within 1
        // pixel.
        const auto handle = rig.window.getLocalArea (&slider, slider.getHandleArea (note)->toNearestInt());
        const auto key = rig.window.getLocalArea (&keyboard, keyboard.getKeyForNote (note)->getBounds());
        EXPECT_NEAR (handle.getCentreX(), key.getCentreX(), 1);
    }

    const auto atKey = [&] (int note)
    { return juce::Point<float> (slider.getKeyCentres()[note - 21], 0.5f * (float) slider.getHeight()); };
    const auto handlePixels = [&] (int note)
    {
        // A fresh snapshot on each call, so the count reflects the latest paint.
        const auto image = MatrixRig::snapshot (slider);
        return countPixels (image, slider.getHandleArea (note)->toNearestInt(),
                            [] (juce::Colour c) { return c == Palette::sliderThumb; });
    };

    // Both splits on: both handles and both bands show.
    rig.matrix.setSplitActive (MatrixModel::lowerSplitVoice, true, true);
    rig.matrix.setSplitActive (MatrixModel::upperSplitVoice, true, true);
    // More than 20 thumb-coloured pixels count as a painted handle, well above a few stray pixels.
    EXPECT_GT (handlePixels (36), 20);
    EXPECT_GT (handlePixels (84), 20);

    // The start dragged beyond the end takes the end with it; on the way no step inverts.
    rig.stateChanges = 0;
    rig.gestures->press (slider, atKey (36));
    // Steps of 4 from 40 to 96 make 15 drags, and each one moves the start to the dragged note.
    for (int note = 40; note <= 96; note += 4)
    {
        rig.gestures->drag (slider, atKey (note));
        const auto [start, end] = rig.matrix.getPolyRange();
        EXPECT_EQ (start, note);
        EXPECT_LE (start, end);
        EXPECT_TRUE (keyboard.isMarked (start)) << "the dragged end is marked on the keyboard";
    }
    // The start was dragged to 96 and carried the end with it.
    EXPECT_EQ (rig.matrix.getPolyRange(), std::make_pair (96, 96));
    rig.gestures->release (slider, atKey (96));
    EXPECT_FALSE (keyboard.isMarked (96)) << "the marks go with the release";
    // The 15 drag steps each moved the start, and at least 14 notifications must have reached the
    // remote.
    EXPECT_GE (rig.stateChanges, 14);

    // Where both ends stand on one key the start is grabbed; the end dragged below the
    // start takes the start with it.
    rig.gestures->press (slider, atKey (96));
    rig.gestures->drag (slider, atKey (60));
    rig.gestures->release (slider, atKey (60));
    EXPECT_EQ (rig.matrix.getPolyRange(), std::make_pair (60, 96));
    // Now the only handle on 96 is the end. Dragging it to 40, below the start at 60, pulls the
    // start down to 40 as well.
    rig.gestures->press (slider, atKey (96));
    rig.gestures->drag (slider, atKey (40));
    rig.gestures->release (slider, atKey (40));
    EXPECT_EQ (rig.matrix.getPolyRange(), std::make_pair (40, 40));

    // "Low" off: no start handle and no low band, yet the start still takes a drag.
    rig.matrix.setPolyRange (36, 84);
    rig.matrix.setSplitActive (MatrixModel::lowerSplitVoice, false, true);
    EXPECT_EQ (handlePixels (36), 0);
    EXPECT_GT (handlePixels (84), 20);
    const auto image = MatrixRig::snapshot (slider);
    // No pixel of the low colour appears anywhere in the slider, so the low band went away with
    // the handle.
    EXPECT_EQ (countPixels (image, image.getBounds(), [] (juce::Colour c) { return c == Palette::low; }), 0);
    rig.gestures->press (slider, atKey (36));
    rig.gestures->drag (slider, atKey (48));
    EXPECT_FALSE (keyboard.isMarked (48)) << "no mark for the end of a split that is off";
    rig.gestures->release (slider, atKey (48));
    // The hidden start still moved to 48, while the end stayed at 84.
    EXPECT_EQ (rig.matrix.getPolyRange(), std::make_pair (48, 84));
}

TEST (MatrixEditor, PortFieldOpensItsListOnTheRightButtonOnly)
{
    MatrixRig rig;
    auto& field = rig.editor.getPortColumn().getRow (2).getPortField();
    // Row 2 starts on port id 3; the key presses below count from there.
    EXPECT_EQ (field.getSelectedId(), 3);

    rig.gestures->click (field);
    // Pumping gives a popup the chance to appear before the check.
    pumpMessages (20);
    EXPECT_FALSE (field.isPopupActive()) << "a left click leaves the list closed";

    rig.gestures->rightClick (field);
    // The list opens asynchronously, so the test waits for it and then pumps more so the list is
    // ready for keys.
    ASSERT_TRUE (pumpUntil ([&] { return field.isPopupActive(); }));
    pumpMessages (50);

    // The list opens on the row's port; two down and Return choose port 5.
    rig.gestures->key (juce::KeyPress::downKey);
    // The list starts on port 3, so two Down presses reach port 5 and Return selects it.
    rig.gestures->key (juce::KeyPress::downKey);
    rig.gestures->key (juce::KeyPress::returnKey);
    pumpMessages (50);
    EXPECT_FALSE (field.isPopupActive());
    EXPECT_EQ (rig.matrix.getPort (2), 5);
    EXPECT_EQ (field.getSelectedId(), 5);

    // A port set elsewhere shows at once.
    rig.matrix.setPort (2, 17);
    // The field follows the model without any message pumping.
    EXPECT_EQ (field.getSelectedId(), 17);
}

TEST (MatrixEditor, PortFieldTakesNoKeysSoAStrayKeyNeverMovesAPart)
{
    MatrixRig rig;
    auto& field = rig.editor.getPortColumn().getRow (2).getPortField();
    rig.gestures->click (field);
    pumpMessages (20);
    // A left click must not give the field focus, so the arrow and Return keys that follow cannot
    // reach it.
    EXPECT_FALSE (field.hasKeyboardFocus (false));
    for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::returnKey })
        rig.gestures->key (key);
    pumpMessages (20);
    // The port is still the initial 3, and no list opened.
    EXPECT_EQ (rig.matrix.getPort (2), 3);
    EXPECT_FALSE (field.isPopupActive());
}

TEST (MatrixEditor, LowAndMelClicksSwitchTheirSplitAndEveryViewFollows)
{
    MatrixRig rig;
    auto& slider = rig.editor.getPolyRangeSlider();
    // True when any thumb-coloured pixel shows in the given note's handle area.
    const auto handleShows = [&] (int note)
    {
        const auto image = MatrixRig::snapshot (slider);
        return countPixels (image, slider.getHandleArea (note)->toNearestInt(), [] (juce::Colour c) { return c == Palette::sliderThumb; }) > 0;
    };

    for (const bool low : { true, false })
    {
        SCOPED_TRACE (low ? "Low" : "Mel");
        auto& button = low ? rig.editor.getLowButton() : rig.editor.getMelButton();
        const auto voice = low ? MatrixModel::lowerSplitVoice : MatrixModel::upperSplitVoice;
        // The model's state for the split under test: first for Low, second for Mel.
        const auto splitOn = [&] { return low ? rig.matrix.getSplitStates().first : rig.matrix.getSplitStates().second; };
        // The handle that belongs to the split: the range start for Low, the end for Mel.
        const auto handleNote = [&] { return low ? rig.matrix.getPolyRange().first : rig.matrix.getPolyRange().second; };
        // A lit cell in the split column, so its look can be compared with the split on and with
        // it off.
        rig.matrix.setCell (0, voice, true, false);

        std::map<bool, juce::Colour> cellLook;
        // Two clicks: the first flips the split from its starting state and the second flips it
        // back, so both states are seen whatever the default is.
        for (const bool expectOn : { ! splitOn(), splitOn() })
        {
            rig.stateChanges = 0;
            rig.gestures->click (button);
            pumpMessages (20);
            EXPECT_EQ (splitOn(), expectOn);
            EXPECT_EQ (button.getToggleState(), expectOn);
            EXPECT_EQ (rig.stateChanges, 1) << "the remote hears of the click";
            EXPECT_EQ (handleShows (handleNote()), expectOn) << "the range slider's handle for this split";
            auto& cell = rig.editor.getCell (0, voice);
            // The centre pixel of the lit cell, stored by split state for the final comparison.
            cellLook[expectOn] = MatrixRig::snapshot (cell).getPixelAt (cell.getWidth() / 2, cell.getHeight() / 2);
        }
        EXPECT_NE (cellLook[true], cellLook[false]) << "the split column's lit cell shows whether it sounds";
    }
}

TEST (MatrixEditor, PortFieldsAreColouredByWhatTheirRowPlaysLaterRulesWinning)
{
    struct Case
    {
        const char* what;
        bool voiceCell, mutedVoiceCell, lowCell, lowOn, melCell, melOn;
        juce::Colour fill;
    };
    // Row 4's cell is set in voice 1 (in use with 2 voices), in voice 5 (not in use), in the low
    // split and in the Mel split, and each split is switched. The low colour replaces accent only
    // while Low is on, and Mel beats Low. Cells of a split that is off, or of a voice not in use,
    // count as nothing.
    const Case cases[] = {
        {"nothing", false, false, false, false, false, false, Palette::emptySlot},
        {"a voice in use", true, false, false, false, false, false, Palette::accent},
        {"only a voice not in use", false, true, false, false, false, false, Palette::emptySlot},
        {"low cell, Low off", true, false, true, false, false, false, Palette::accent},
        {"low cell, Low on", true, false, true, true, false, false, Palette::low},
        {"mel cell, Mel on over low", true, false, true, true, true, true, Palette::melody},
        {"mel cell, Mel off", false, false, false, false, true, false, Palette::emptySlot},
    };

    MatrixRig rig;
    // Two active voices make voice 1 in use and voice 5 muted.
    rig.matrix.setNumActiveVoices (2);
    auto& field = rig.editor.getPortColumn().getRow (4).getPortField();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.matrix.setCell (4, 1, c.voiceCell, true);
        rig.matrix.setCell (4, 5, c.mutedVoiceCell, true);
        rig.matrix.setCell (4, MatrixModel::lowerSplitVoice, c.lowCell, true);
        rig.matrix.setSplitActive (MatrixModel::lowerSplitVoice, c.lowOn, true);
        rig.matrix.setCell (4, MatrixModel::upperSplitVoice, c.melCell, true);
        rig.matrix.setSplitActive (MatrixModel::upperSplitVoice, c.melOn, true);
        const auto image = MatrixRig::snapshot (field);
        // Sampled 4 pixels in from the left at mid-height, where the field's fill shows.
        EXPECT_EQ (image.getPixelAt (4, field.getHeight() / 2), c.fill);
    }
}

TEST (MatrixEditor, TabInANameEditorKeepsTheNameAndOpensTheNextRowsRow31GoingOnTo0)
{
    MatrixRig rig;
    auto& column = rig.editor.getPortColumn();
    // Row 31 is scrolled into view before the click; the assertion below checks that it lies
    // within the band.
    rig.editor.showRow (31);
    auto& last = column.getRow (31).getNameLabel();
    ASSERT_TRUE (rig.editor.getLayout().band.contains (rig.editor.getLocalArea (&column, column.getRow (31).getBounds())));

    rig.gestures->click (last);
    ASSERT_TRUE (last.isBeingEdited()) << "one click opens the editor";
    ASSERT_TRUE (rig.gestures->focus (*last.getCurrentTextEditor()));
    // Selecting all makes the typed text replace the shown name instead of adding to it.
    last.getCurrentTextEditor()->selectAll();
    rig.gestures->type ("Cello");
    // Tab commits "Cello" and, from the last row, wraps to row 0's editor.
    rig.gestures->key (juce::KeyPress::tabKey);

    EXPECT_FALSE (last.isBeingEdited());
    EXPECT_EQ (rig.matrix.getInstrumentName (31), juce::String ("Cello"));
    EXPECT_EQ (last.getText(), juce::String ("Cello"));
    auto& first = column.getRow (0).getNameLabel();
    ASSERT_TRUE (first.isBeingEdited());
    EXPECT_TRUE (rig.editor.getLayout().band.contains (rig.editor.getLocalArea (&column, column.getRow (0).getBounds())))
        << "the rows scroll to the name being typed";

    rig.gestures->type ("Bass");
    // Shift+Tab commits "Bass" and wraps from row 0 back to row 31.
    rig.gestures->key (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (rig.matrix.getInstrumentName (0), juce::String ("Bass"));
    EXPECT_TRUE (last.isBeingEdited()) << "Shift+Tab goes back, row 0 to row 31";
    // Escape discards the open edit, so row 31 keeps "Cello".
    rig.gestures->key (juce::KeyPress::escapeKey);
    EXPECT_EQ (rig.matrix.getInstrumentName (31), juce::String ("Cello"));
}

TEST (MatrixEditor, APluginEditedInItsEditorTellsTheRemote)
{
    MatrixRig rig;
    // Installs a transposer plugin into row 3, slot 0, so the slot's menu offers Edit.
    PluginInstaller::load (rig.matrix, 3, 0, PluginInstaller::create (PluginInstaller::Kind::transposer, 3, 120, PluginContext::program()));
    auto& slot = rig.editor.getPortColumn().getRow (3).getSlotView (0);
    EXPECT_EQ (slot.getMenuBox().getItemText (0), juce::String ("Edit"));

    rig.stateChanges = 0;
    auto* plugin = slot.getPlugin();
    ASSERT_NE (plugin, nullptr);
    // The slot must have hooked onChanged, or the call below would have nothing to run.
    ASSERT_NE (plugin->onChanged, nullptr);
    plugin->onChanged(); // what an editor calls after each edit
    EXPECT_EQ (rig.stateChanges, 1);
}

TEST (MatrixEditor, DefaultNameReadsAsAPlaceholder)
{
    MatrixRig rig;
    auto& label = rig.editor.getPortColumn().getRow (1).getNameLabel();
    const auto textPixels = [&] (juce::Colour colour)
    {
        const auto image = MatrixRig::snapshot (label);
        return countPixels (image, image.getBounds(), [colour] (juce::Colour c) { return c == colour; });
    };
    EXPECT_EQ (label.getText(), juce::String ("Name"));
    // The default "Name" is drawn in the placeholder colour and not in white; a real name reverses
    // both counts.
    EXPECT_GT (textPixels (InstrumentNameLabel::placeholderColour), 5);
    EXPECT_EQ (textPixels (juce::Colours::white), 0);

    rig.matrix.setInstrumentName (1, "Violas");
    EXPECT_EQ (label.getText(), juce::String ("Violas"));
    EXPECT_EQ (textPixels (InstrumentNameLabel::placeholderColour), 0);
    EXPECT_GT (textPixels (juce::Colours::white), 5);
}

TEST (MatrixEditor, RowsScrollWithTheWheelAndTheScrollBarAndStayInLine)
{
    MatrixRig rig;
    auto& editor = rig.editor;
    const auto& layout = editor.getLayout();
    // The test needs rows that overflow the band, or there would be nothing to scroll.
    ASSERT_LT (layout.visibleFraction, 1.0f) << "at this size not all rows fit";
    EXPECT_EQ (editor.getRow (0).getY(), 0);

    // A wheel delta of -0.5 over a cell moves the scroll value from 0 to 0.5.
    rig.gestures->wheel (editor.getCell (5, 2), centreOf (editor.getCell (5, 2)), -0.5f);
    EXPECT_NEAR (editor.getScrollSlider().getValue(), 0.5, 1e-6);
    // A further -1 would pass 1.0, but the value stops at 1.0.
    rig.gestures->wheel (editor.getSplitColumn (MatrixModel::upperSplitVoice).getCell (5), {5.0f, 5.0f}, -1.0f);
    EXPECT_DOUBLE_EQ (editor.getScrollSlider().getValue(), 1.0) << "over a split column too, up to the end";

    // The last row ends where the band does; every column keeps in line with the rows.
    EXPECT_NEAR (editor.getRow (31).getBottom(), layout.band.getBottom(), 1);
    for (int r : {0, 17, 31})
    {
        const auto row = editor.getRow (r).getBounds();
        // Voice -1's column is the one left of the grid, the column that MatrixLayout::cellBounds
        // places in lowerSplit.
        const auto split = editor.getLocalArea (&editor.getSplitColumn (-1), editor.getSplitColumn (-1).getCell (r).getBounds());
        const auto port = editor.getLocalArea (&editor.getPortColumn(), editor.getPortColumn().getRow (r).getBounds());
        EXPECT_EQ (split.getY(), row.getY());
        EXPECT_EQ (port.getY(), row.getY());
    }

    // A positive wheel of 2 scrolls back past the top and stops at 0, with row 0 at y 0 again.
    rig.gestures->wheel (editor, {10.0f, 10.0f}, 2.0f);
    EXPECT_DOUBLE_EQ (editor.getScrollSlider().getValue(), 0.0);
    EXPECT_EQ (editor.getRow (0).getY(), 0);
}

TEST (MatrixEditor, ZoomChangesTheGridAndAllRowsFitOnceTheyCan)
{
    MatrixRig rig;
    const auto grid = rig.editor.getLayout().gridWidth;
    // 273 at the rig's starting zoom. Zoom 0.5 brings it to 182, two thirds of 273 and not half.
    EXPECT_EQ (grid, 273);
    rig.settings.set (SettingsModel::Value::zoom, 0.5);
    EXPECT_EQ (rig.editor.getLayout().gridWidth, 182);
    // At that zoom all rows fit, so the visible fraction is exactly 1.
    EXPECT_FLOAT_EQ (rig.editor.getLayout().visibleFraction, 1.0f);
    // All rows in view: centred in the band.
    const auto& layout = rig.editor.getLayout();
    // The gap above the first row equals the gap below the last row, to within a pixel.
    EXPECT_NEAR (rig.editor.getRow (0).getY() - layout.band.getY(), layout.band.getBottom() - rig.editor.getRow (31).getBottom(),
                 1);
    EXPECT_EQ (rig.editor.getRow (3).getWidth(), 182);
}

TEST (MatrixEditor, ConnectionLinesFollowTheCellsVoicesAndSplits)
{
    MatrixRig rig;
    auto& editor = rig.editor;
    const auto& layout = editor.getLayout();
    const auto lineColourAt = [&] (int row, int x)
    {
        // A snapshot of the whole editor, so that lines across the grid up to the port column are
        // visible.
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const auto span = layout.rowSpan (row);
        // Samples the vertical middle of the row's span.
        return image.getPixelAt (x, span.getStart() + span.getLength() / 2);
    };
    // Just left of the port column: every line of the row ends there.
    const auto endX = layout.portColumn.getX() - 2;

    rig.matrix.setNumActiveVoices (2);
    // Row 3 is routed to voice 5 while only 2 voices are active, so its line keeps the plain line
    // colour.
    rig.matrix.setCell (3, 5, true, true);
    EXPECT_EQ (lineColourAt (3, endX), Palette::connectionLine) << "voice 5 is not in use: muted";
    rig.matrix.setNumActiveVoices (6);
    EXPECT_EQ (lineColourAt (3, endX), Palette::accent);
    rig.matrix.setCell (3, MatrixModel::lowerSplitVoice, true, true);
    EXPECT_EQ (lineColourAt (3, endX), Palette::accent) << "\"Low\" is off";
    rig.matrix.setSplitActive (MatrixModel::lowerSplitVoice, true, true);
    EXPECT_EQ (lineColourAt (3, endX), Palette::low);
    // The low line crosses the grid from its column.
    EXPECT_EQ (lineColourAt (3, layout.grid.getX() + 2), Palette::low);
    // clear removes every routing, so the row's end shows neither colour.
    rig.matrix.clear();
    EXPECT_NE (lineColourAt (3, endX), Palette::low);
    EXPECT_NE (lineColourAt (3, endX), Palette::accent);
}
