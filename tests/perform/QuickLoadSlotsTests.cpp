/*
 * Tests the quick-load slots: a hundred slots on pages of twenty, the texts a slot shows from a
 * preset summary, loading on request with a waiting mark while keys or the sustain pedal are held,
 * page changes, the slot menu's commands, and renaming a slot's file. SlotsRig replaces the preset
 * manager's services with lambdas that record each load and answer summaries from a map keyed by
 * file name, and it counts every sync callback. The tests drive the slots through setPresetFile,
 * requestLoad, loadFirstWaitingSlot, setCurrentPage, handleMenuItem and rename, then check the
 * counters and the slots' state. Each test, and each case in a loop, builds its own rig, so the
 * temporary folder is made and deleted every time.
 */
#include "perform/QuickLoadSlots.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** Slots over a temporary folder of preset files, with a preset manager reduced to a
    record of what it was asked and summaries it reads from a table. */
struct SlotsRig
{
    SlotsRig()
    {
        folder.createDirectory();
        // Records the file name with its extension and answers loadSucceeds, so a test can make a
        // load fail while the file stays on disk; the file is never read here.
        slots.services.loadPreset = [this] (const juce::File& f) {
            loads.add (f.getFileName());
            return loadSucceeds;
        };
        // Summaries come only from the table, so a file with no entry stands for one that does not
        // parse.
        slots.services.readSummary = [this] (const juce::File& f) -> std::optional<PresetSummary> {
            const auto found = summaries.find (f.getFileName());
            if (found == summaries.end())
                return std::nullopt;
            return found->second;
        };
        // Each callback only counts or records, so a test can assert exactly how many reports an
        // action made.
        slots.syncSelection = [this] { ++selectionSyncs; };
        slots.syncSlots = [this] { ++slotSyncs; };
        slots.syncVisiblePage = [this] (int page) { pagesSynced.push_back (page); };
    }

    ~SlotsRig() { folder.deleteRecursively(); }

    // The text only makes the file exist; the rename tests compare against it to show an existing
    // file was not overwritten.
    juce::File makePreset (const juce::String& name)
    {
        auto f = folder.getChildFile (name + ".xml");
        f.replaceWithText ("<SaveTree/>");
        return f;
    }

    /** A preset on `slot`, as restoring the settings would place it. */
    juce::File place (int slot, const juce::String& name)
    {
        auto f = makePreset (name);
        slots.getSlot (slot).setPresetFile (f);
        return f;
    }

    void holdKey() { keyboard.heldNoteCount = 1; }
    void releaseKeys() { keyboard.heldNoteCount = 0; }

    // The temp path is unique but not yet created; the constructor makes it a directory and the
    // destructor removes it with all its contents.
    juce::File folder = juce::File::createTempFile ("quickload");
    HeldNotes keyboard;
    // Declared after keyboard so the held-notes state is constructed before the slots that are
    // given it.
    QuickLoadSlots slots{ keyboard };
    std::map<juce::String, PresetSummary> summaries;
    juce::StringArray loads;
    // Returned by every load, so one flag decides success for the whole test.
    bool loadSucceeds = true;
    int selectionSyncs = 0, slotSyncs = 0;
    std::vector<int> pagesSynced;
};
} // namespace

TEST (QuickLoadSlots, HundredSlotsOnFivePagesOfTwenty)
{
    SlotsRig rig;
    ASSERT_EQ (rig.slots.getNumSlots(), 100);
    for (int i = 0; i < rig.slots.getNumSlots(); ++i)
        ASSERT_EQ (rig.slots.getSlot (i).getSlotIndex(), i);
    // Pages of twenty: 19 / 20 = 0, 20 / 20 = 1, 99 / 20 = 4.
    EXPECT_EQ (QuickLoadSlots::pageOfSlot (19), 0);
    EXPECT_EQ (QuickLoadSlots::pageOfSlot (20), 1); // slot 21 opens page 2
    EXPECT_EQ (QuickLoadSlots::pageOfSlot (99), 4);
    EXPECT_EQ (rig.slots.getCurrentPage(), 0);
    // -1 means no slot is selected and none is waiting.
    EXPECT_EQ (rig.slots.getSelectedIndex(), -1);
    EXPECT_EQ (rig.slots.getWaitingIndex(), -1);
}

TEST (QuickLoadSlot, DescriptionIsSplitsAroundTheVoiceCount)
{
    struct Case
    {
        int voices;
        bool lower, upper;
        const char* expected;
    };
    // A lower split adds a leading "L", an upper split a trailing "M"; the voice count sits
    // between bars even when it is 0.
    const Case cases[] = {
        { 3, true, true, "L | 3 | M" }, { 8, false, false, "| 8 |" }, { 1, false, true, "| 1 | M" },
        { 2, true, false, "L | 2 |" },  { 0, false, false, "| 0 |" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        SlotsRig rig;
        // Field order is voices, lower split, upper split, instrument names.
        rig.summaries["P.xml"] = { c.voices, c.lower, c.upper, {} };
        rig.place (4, "P");
        EXPECT_EQ (rig.slots.getSlot (4).getDescriptionText(), juce::String (c.expected));
    }
}

TEST (QuickLoadSlot, InstrumentsSkipEmptyNamesAndCutEachToThirtyCharacters)
{
    SlotsRig rig;
    const juce::String forty ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    ASSERT_EQ (forty.length(), 40);
    // The empty second name is dropped, so no ", ," appears, and the forty-character name keeps
    // only its first 30 characters.
    rig.summaries["P.xml"] = { 2, false, false, { "Violins", "", forty, "Horns" } };
    rig.place (0, "P");

    EXPECT_EQ (rig.slots.getSlot (0).getInstrumentText(), "Violins, " + forty.substring (0, 30) + ", Horns");
}

TEST (QuickLoadSlot, UnreadableOrMissingFilesGiveEmptyTexts)
{
    SlotsRig rig;
    rig.place (0, "Unparsed"); // no summary: the file does not parse
    EXPECT_TRUE (rig.slots.getSlot (0).getDescriptionText().isEmpty());
    EXPECT_TRUE (rig.slots.getSlot (0).getInstrumentText().isEmpty());
    EXPECT_EQ (rig.slots.getSlot (0).getName(), "Unparsed");

    rig.summaries["Gone.xml"] = { 3, true, true, { "Bass" } };
    // The summary exists but the file does not, so the slot holds no preset and shows neither a
    // name nor the summary's texts.
    rig.slots.getSlot (1).setPresetFile (rig.folder.getChildFile ("Gone.xml"));
    EXPECT_FALSE (rig.slots.getSlot (1).hasPreset());
    EXPECT_TRUE (rig.slots.getSlot (1).getName().isEmpty());
    EXPECT_TRUE (rig.slots.getSlot (1).getDescriptionText().isEmpty());
}

TEST (QuickLoadSlot, SetPresetFileReportsTheSlotsButLoadsNothing)
{
    SlotsRig rig;
    rig.place (5, "Strings");
    // Placing a file reports the slots exactly once and neither loads nor selects.
    EXPECT_EQ (rig.slotSyncs, 1);
    EXPECT_TRUE (rig.loads.isEmpty());
    EXPECT_FALSE (rig.slots.getSlot (5).isSelected());
}

TEST (QuickLoadSlots, ClickWithoutKeysLoadsAndSelectsOneSlot)
{
    SlotsRig rig;
    rig.place (2, "Two");
    rig.place (4, "Four");

    // With no key held each request loads at once; the selection follows the latest load, and each
    // load reports the selection once.
    rig.slots.requestLoad (2);
    rig.slots.requestLoad (4);

    EXPECT_EQ (rig.loads, juce::StringArray ({ "Two.xml", "Four.xml" }));
    EXPECT_EQ (rig.slots.getSelectedIndex(), 4);
    EXPECT_FALSE (rig.slots.getSlot (2).isSelected());
    EXPECT_EQ (rig.selectionSyncs, 2);
}

TEST (QuickLoadSlots, EmptyMissingAndFolderSlotsIgnoreRequests)
{
    SlotsRig rig;
    // Slot 0 is empty, slot 1 points at a missing file, slot 2 at a folder, and -1 and 100 are
    // outside the hundred slots.
    rig.slots.getSlot (1).setPresetFile (rig.folder.getChildFile ("Missing.xml"));
    auto sub = rig.folder.getChildFile ("Folder");
    sub.createDirectory();
    rig.slots.getSlot (2).setPresetFile (sub);

    for (const int index : { -1, 0, 1, 2, 100 })
        rig.slots.requestLoad (index);

    EXPECT_TRUE (rig.loads.isEmpty());
    EXPECT_EQ (rig.selectionSyncs, 0);
    EXPECT_EQ (rig.slots.getSelectedIndex(), -1);
}

TEST (QuickLoadSlots, WaitingMovesToTheLatestRequestAndLoadsWhenTheKeysAreUp)
{
    SlotsRig rig;
    rig.place (3, "Three");
    rig.place (5, "Five");
    rig.place (7, "Seven");
    rig.slots.requestLoad (7);
    ASSERT_EQ (rig.slots.getSelectedIndex(), 7);

    // While a key is held a request only marks the slot as waiting; a later request moves the
    // single mark, and the selection stays on slot 7.
    rig.holdKey();
    rig.slots.requestLoad (3);
    EXPECT_EQ (rig.slots.getWaitingIndex(), 3);
    rig.slots.requestLoad (5);
    EXPECT_EQ (rig.slots.getWaitingIndex(), 5);
    EXPECT_FALSE (rig.slots.getSlot (3).isWaiting());
    EXPECT_TRUE (rig.slots.hasWaitingSlot());
    EXPECT_EQ (rig.loads, juce::StringArray ({ "Seven.xml" })); // nothing loads while a key is held
    EXPECT_EQ (rig.slots.getSelectedIndex(), 7);

    // A waiting slot clicked again with the keys up is left to the engine.
    rig.releaseKeys();
    // Requesting the waiting slot again after the keys are up does not load it; only
    // loadFirstWaitingSlot does.
    rig.slots.requestLoad (5);
    EXPECT_EQ (rig.loads.size(), 1);

    // True when it loaded a waiting slot; the second call finds none waiting and answers false.
    EXPECT_TRUE (rig.slots.loadFirstWaitingSlot());
    EXPECT_EQ (rig.loads, juce::StringArray ({ "Seven.xml", "Five.xml" }));
    EXPECT_EQ (rig.slots.getSelectedIndex(), 5);
    EXPECT_EQ (rig.slots.getWaitingIndex(), -1);
    EXPECT_FALSE (rig.slots.hasWaitingSlot());
    EXPECT_FALSE (rig.slots.loadFirstWaitingSlot());
}

TEST (QuickLoadSlots, SustainPedalCountsAsHeldNotes)
{
    SlotsRig rig;
    rig.place (1, "One");
    // A sustain value of 127 holds the request back even though heldNoteCount stays 0.
    rig.keyboard.sustainValue = 127;
    rig.slots.requestLoad (1);
    EXPECT_EQ (rig.slots.getWaitingIndex(), 1);
    EXPECT_TRUE (rig.loads.isEmpty());
}

TEST (QuickLoadSlots, ADirectLoadClearsAnOlderWaitingMark)
{
    SlotsRig rig;
    rig.place (1, "One");
    rig.place (2, "Two");
    rig.holdKey();
    rig.slots.requestLoad (1);
    rig.releaseKeys();

    std::vector<std::pair<int, int>> reported;
    // Replacing syncSelection after setup captures the (selected, waiting) pair at the moment of
    // the report.
    rig.slots.syncSelection = [&] { reported.emplace_back (rig.slots.getSelectedIndex(), rig.slots.getWaitingIndex()); };
    rig.slots.requestLoad (2);

    // One report, and it already tells the final state.
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0], std::make_pair (2, -1));
}

TEST (QuickLoadSlots, AFailedLoadSelectsNothing)
{
    SlotsRig rig;
    rig.place (1, "One");
    // The load is still attempted, as one recorded entry shows, but a false answer leaves the
    // selection at -1.
    rig.loadSucceeds = false;
    rig.slots.requestLoad (1);
    EXPECT_EQ (rig.loads.size(), 1);
    EXPECT_EQ (rig.slots.getSelectedIndex(), -1);
}

TEST (QuickLoadSlots, PageChangesAreReportedOnceAndOnlyForRealPages)
{
    SlotsRig rig;
    std::vector<int> viewPages;
    rig.slots.onPageChanged = [&] (int p) { viewPages.push_back (p); };

    // From 3, 3, 0, -1, 5, 42, 4 the repeated 3 and the pages outside 0 to 4 are dropped, leaving
    // 3, 0, 4.
    for (const int page : { 3, 3, 0, -1, 5, 42, 4 })
        rig.slots.setCurrentPage (page);

    EXPECT_EQ (rig.pagesSynced, std::vector<int> ({ 3, 0, 4 }));
    EXPECT_EQ (viewPages, rig.pagesSynced);
    EXPECT_EQ (rig.slots.getCurrentPage(), 4);
}

TEST (QuickLoadSlot, MenuAssignLoadsThroughTheChooserAndSelects)
{
    SlotsRig rig;
    const auto chosen = rig.makePreset ("Chosen");
    rig.summaries["Chosen.xml"] = { 4, true, false, { "Flute" } };
    // The chooser answers the file it loads; its summary gives the description "L | 4 |".
    rig.slots.services.chooseAndLoadPreset = [&] { return chosen; };
    rig.place (0, "Other");
    // Selecting slot 0 first shows that the menu command moves the selection to slot 9.
    rig.slots.requestLoad (0);

    rig.slots.getSlot (9).handleMenuItem (QuickLoadSlot::assignExistingItem);

    const auto& slot = rig.slots.getSlot (9);
    EXPECT_EQ (slot.getPresetFile(), chosen.getFullPathName());
    EXPECT_EQ (slot.getName(), "Chosen");
    EXPECT_EQ (slot.getDescriptionText(), "L | 4 |");
    EXPECT_EQ (slot.getInstrumentText(), "Flute");
    EXPECT_EQ (rig.slots.getSelectedIndex(), 9);
}

TEST (QuickLoadSlot, MenuCommandsThatAreCancelledLeaveTheSlot)
{
    SlotsRig rig;
    const auto file = rig.place (6, "Kept");
    // An empty file from either dialog stands for a cancelled dialog.
    rig.slots.services.chooseAndLoadPreset = [] { return juce::File(); };
    rig.slots.services.saveNewPreset = [] { return juce::File(); };

    rig.slots.getSlot (6).handleMenuItem (QuickLoadSlot::assignExistingItem);
    rig.slots.getSlot (6).handleMenuItem (QuickLoadSlot::createNewItem);

    EXPECT_EQ (rig.slots.getSlot (6).getPresetFile(), file.getFullPathName());
    EXPECT_EQ (rig.slots.getSlot (6).getName(), "Kept");
}

TEST (QuickLoadSlot, MenuCreateAssignsTheSavedFileAndClearEmpties)
{
    SlotsRig rig;
    // The save dialog answers a freshly written file, which the slot takes, selects and reports
    // once.
    rig.slots.services.saveNewPreset = [&] { return rig.makePreset ("Fresh"); };
    auto& slot = rig.slots.getSlot (11);

    slot.handleMenuItem (QuickLoadSlot::createNewItem);
    EXPECT_EQ (slot.getName(), "Fresh");
    EXPECT_TRUE (slot.isSelected());
    EXPECT_EQ (rig.slotSyncs, 1);

    // Clearing empties the path and name, drops the selection to -1 and makes a second slot
    // report.
    slot.handleMenuItem (QuickLoadSlot::clearSlotItem);
    EXPECT_TRUE (slot.getPresetFile().isEmpty());
    EXPECT_TRUE (slot.getName().isEmpty());
    EXPECT_FALSE (slot.isSelected());
    EXPECT_EQ (rig.slots.getSelectedIndex(), -1);
    EXPECT_EQ (rig.slotSyncs, 2);
}

TEST (QuickLoadSlot, RenameMovesTheFileAndRepointsEverySlotOnIt)
{
    SlotsRig rig;
    const auto old = rig.place (1, "Old");
    // Two slots point at one file, and the count is reset so only the rename's reports are
    // counted.
    rig.slots.getSlot (8).setPresetFile (old);
    rig.slotSyncs = 0;

    ASSERT_TRUE (rig.slots.getSlot (1).rename ("New name"));

    const auto renamed = rig.folder.getChildFile ("New name.xml");
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (renamed.existsAsFile());
    for (const int i : { 1, 8 })
    {
        EXPECT_EQ (rig.slots.getSlot (i).getPresetFile(), renamed.getFullPathName());
        EXPECT_EQ (rig.slots.getSlot (i).getName(), "New name");
    }
    // At least one report is required; the exact number is not fixed.
    EXPECT_GE (rig.slotSyncs, 1);
}

TEST (QuickLoadSlot, RenameIsRefusedForPathsAndExistingNamesAndMovesNothing)
{
    // Each refusal says why, in words that name the problem.
    struct Case
    {
        const char* name;
        const char* reasonMentions;
    };
    // Each case pairs a refused name with a word its reason must contain: separators, empty or dot
    // names, control characters, a name already taken, and the slot's own name.
    const Case refused[] = { { "../x", "/" },         { "..", ".." },     { "sub/x", "/" },   { "a\\b", "\\" },
                             { "", "empty" },          { "   ", "empty" }, { ".", ".." },      { "Taken", "already exists" },
                             { "tab\tname", "control" }, { "Mine", "already has" } };

    for (const auto& [name, reasonMentions] : refused)
    {
        SCOPED_TRACE (name);
        SlotsRig rig;
        const auto file = rig.place (0, "Mine");
        rig.makePreset ("Taken");
        // Counts every file and folder below the rig's folder, so the check after the refusal
        // shows nothing was created, moved or removed.
        const auto before = rig.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();
        rig.slotSyncs = 0;

        juce::String why;
        EXPECT_FALSE (rig.slots.getSlot (0).rename (name, &why));
        EXPECT_TRUE (why.contains (reasonMentions)) << why;

        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (rig.folder.getChildFile ("Taken.xml").loadFileAsString(), "<SaveTree/>");
        EXPECT_EQ (rig.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
        // A name such as "../x" must not write a file beside the rig's folder.
        EXPECT_FALSE (rig.folder.getParentDirectory().getChildFile ("x.xml").exists());
        EXPECT_EQ (rig.slots.getSlot (0).getPresetFile(), file.getFullPathName());
        EXPECT_EQ (rig.slotSyncs, 0);
    }
}

TEST (QuickLoadSlot, PlainFileNames)
{
    struct Case
    {
        const char* name;
        bool plain;
    };
    // A leading dot is allowed, but a double dot, separators, whitespace-only or empty names, a
    // lone dot and control characters are not.
    const Case cases[] = {
        { "Strings 2", true }, { "Élan vital", true }, { ".hidden", true }, { "a..b", false },
        { "../x", false },     { "x/y", false },       { "x\\y", false },   { "", false },
        { " ", false },        { ".", false },         { "bell\a", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Read as UTF-8 so the accented name reaches the check as the intended characters.
        EXPECT_EQ (QuickLoadSlot::isPlainFileName (juce::CharPointer_UTF8 (c.name)), c.plain);
    }
}
