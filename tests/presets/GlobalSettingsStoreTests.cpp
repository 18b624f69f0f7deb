/*
 * Tests how GlobalSettingsStore writes the global settings file and reads it back. Cases cover
 * first-run quick-load slots and window size, a round trip of setting values, runs without a
 * display, the saving of selected and wanted MIDI inputs, slot paths on load, an unreadable file,
 * and moving an earlier build's data folder. The fixture empties the data folder and installs the
 * factory presets. It also passes hooks that read and write its own slot list and window figures,
 * so tests inspect those fields and the file read back through SafeXml. Depending on the test, the
 * store is driven as start, finishStart, save, or by load alone.
 */
#include "presets/GlobalSettingsStore.h"
#include "presets/GlobalSaveIds.h"
#include "presets/PresetManager.h"
#include "files/DataFolderRig.h"
#include "files/SafeXml.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct GlobalSaveTest : testing::Test
{
    // Each test starts from an emptied data folder that holds only the factory presets, and with
    // 100 empty quick-load slots.
    GlobalSaveTest()
    {
        PresetManager::getDataFolder().deleteRecursively();
        PresetManager::installFactoryPresets();
        slots.resize (100);
    }
    // Removes the data folder again, so files one test writes cannot reach the next.
    ~GlobalSaveTest() override { PresetManager::getDataFolder().deleteRecursively(); }

    // The hooks make the store act on this fixture's fields, so a test sees exactly what the store
    // read or set. The display is fixed at 1440 by 1000, so saved window sizes are fractions of
    // it.
    GlobalSettingsStore::Hooks hooks()
    {
        GlobalSettingsStore::Hooks h;
        h.getNumSlots = [this] { return (int) slots.size(); };
        h.getSlotFile = [this] (int i) { return slots[(size_t) i]; };
        h.setSlotFile = [this] (int i, const juce::File& f) { slots[(size_t) i] = f; };
        h.getWindowSize = [this] { return window; };
        h.setCurrentWindowSize = [this] (float x, float y) { windowFractions = { x, y }; };
        h.getDisplayArea = [] { return juce::Rectangle<int> (0, 0, 1440, 1000); };
        return h;
    }

    // A missing or unparsable file gives an invalid tree instead of a null dereference, which the
    // unreadable-file test checks with isValid.
    juce::ValueTree savedTree()
    {
        auto xml = SafeXml::load (GlobalSettingsStore::getFile());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    SettingsModel settings;
    InputDeviceListModel inputs;
    std::vector<juce::File> slots;
    // Against the 1440-wide display, a width of 1200 saves as 1200 / 1440, the fraction checked
    // after load.
    juce::Rectangle<int> window { 0, 0, 1200, 700 };
    // Written only through setCurrentWindowSize, so it stays at 0, 0 unless the store calls that
    // hook.
    juce::Point<float> windowFractions;
};
} // namespace

TEST_F (GlobalSaveTest, FirstRunPlacesFactoryPresetsAndSavesWindowDefaults)
{
    GlobalSettingsStore store (settings, inputs, hooks());
    store.start();
    store.finishStart();
    EXPECT_TRUE (store.isFirstRun());

    std::vector<int> filled;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] != juce::File())
            filled.push_back ((int) i);
    // On a first run exactly these seven slots get a factory preset.
    EXPECT_EQ (filled, (std::vector<int> { 0, 4, 5, 6, 8, 9, 12 }));
    // No slot gets a preset whose name contains "full orch".
    for (auto& f : slots)
        EXPECT_FALSE (f.getFileName().contains ("full orch"));
    EXPECT_EQ (slots[0].getFileName(), "1 voice - 4 parts (unison 8va).xml");
    EXPECT_EQ (slots[12].getFileName(), "5 voices - 5 parts.xml");

    const auto zoom = savedTree().getChildWithName (GlobalSaveIds::zoomSettings);
    // The saved window size is stored as fractions of the display. The expected values are written
    // as pixel figures over the display's 1440 width and 1000 height.
    EXPECT_FLOAT_EQ ((float) zoom[GlobalSaveIds::windowSizeX], 960.00006f / 1440.0f);
    EXPECT_FLOAT_EQ ((float) zoom[GlobalSaveIds::windowSizeY], 568.95996f / 1000.0f);
    EXPECT_FLOAT_EQ (windowFractions.x * 1440.0f, 960.00006f);
    const auto qlp = savedTree().getChildWithName (GlobalSaveIds::quickLoadPresets);
    // All 100 slots are saved as properties, with an empty slot saved as an empty string.
    EXPECT_EQ (qlp.getNumProperties(), 100);
    EXPECT_EQ (qlp[GlobalSaveIds::quickLoadPreset (1)].toString(), ""); // an empty slot
}

TEST_F (GlobalSaveTest, SettingsRoundTrip)
{
    struct Case
    {
        double zoomSlider, expectedFactor;
    };
    // In these cases the saved zoom factor is 0.02 per slider unit plus 0.01: a slider of 0.5
    // gives 0.02, 1.0 gives 0.03, 1.5 gives 0.04 and 2.5 gives 0.06.
    for (auto c : { Case { 0.5, 0.02 }, Case { 1.5, 0.04 }, Case { 2.5, 0.06 }, Case { 1.0, 0.03 } })
    {
        SCOPED_TRACE (c.zoomSlider);
        GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
        // Resets the file to an empty root each round, so values saved by the previous case cannot
        // carry over.
        GlobalSettingsStore::getFile().replaceWithText ("<GlobalSaveTree/>");
        {
            GlobalSettingsStore store (settings, inputs, hooks());
            store.start();
            settings.set (SettingsModel::Value::zoom, c.zoomSlider);
            settings.set (SettingsModel::Value::waitTime, 40);
            settings.set (SettingsModel::Value::ccValue, 0.37);
            settings.setLoopbackOn (true);
            store.save();
        }
        // The file stores the zoom factor, not the slider position.
        EXPECT_NEAR ((double) savedTree().getChildWithName (GlobalSaveIds::zoomSettings)[GlobalSaveIds::zoom], c.expectedFactor, 1e-9);

        // A separate model proves the values came from the file and not from the settings object
        // that saved them.
        SettingsModel fresh;
        GlobalSettingsStore reader (fresh, inputs, hooks());
        reader.load();
        EXPECT_NEAR (fresh.getZoom(), c.zoomSlider, 1e-9);
        EXPECT_EQ (fresh.getWaitTime(), 40.0f);
        EXPECT_NEAR (fresh.getCCValue(), 0.37, 1e-6);
        EXPECT_TRUE (fresh.isLoopbackOn());
        // The store's width of 1200 comes back through setCurrentWindowSize as the fraction 1200 /
        // 1440.
        EXPECT_FLOAT_EQ (windowFractions.x, 1200.0f / 1440.0f);
    }
}

// A run without a window has no window size and no display to measure against: it must
// neither write a size of zero over the one the last windowed run left, nor work out first-run
// sizes against a display of no pixels.
TEST_F (GlobalSaveTest, ARunWithoutADisplayKeepsTheWindowSizeItRead)
{
    struct Case
    {
        const char* name;
        const char* fileBefore; // nullptr: a first run
        float expectedX, expectedY;
        // Zoom is not checked for the file without sizes.
        double expectedZoom; // below 0: not looked at
    };
    const Case cases[] = {
        { "sizes kept", "<GlobalSaveTree><ZoomSettings Zoom=\"0.04\" WindowSizeX=\"0.7\" WindowSizeY=\"0.55\"/></GlobalSaveTree>", 0.7f, 0.55f, 0.04 },
        { "file without sizes", "<GlobalSaveTree/>", 0.0f, 0.0f, -1.0 },
        { "first run", nullptr, 0.0f, 0.0f, 0.03 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Deletes the file, so the first-run case finds none; the other cases write their own.
        GlobalSettingsStore::getFile().deleteFile();
        if (c.fileBefore != nullptr)
        {
            GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
            GlobalSettingsStore::getFile().replaceWithText (c.fileBefore);
        }
        SettingsModel fresh;
        auto h = hooks();
        // With no window hooks and an empty display area, the store has only what it read to save.
        h.getWindowSize = nullptr;
        h.setCurrentWindowSize = nullptr;
        h.getDisplayArea = [] { return juce::Rectangle<int>(); };
        {
            GlobalSettingsStore store (fresh, inputs, h);
            store.start();
            store.finishStart();
            store.save();
        }
        // A kept file must keep its saved fractions, and the other two cases must save zero sizes.
        const auto zoom = savedTree().getChildWithName (GlobalSaveIds::zoomSettings);
        EXPECT_FLOAT_EQ ((float) zoom[GlobalSaveIds::windowSizeX], c.expectedX);
        EXPECT_FLOAT_EQ ((float) zoom[GlobalSaveIds::windowSizeY], c.expectedY);
        // The zoom is the settings' own, never a first-run figure worked out against no pixels.
        if (c.expectedZoom >= 0.0)
        {
            EXPECT_NEAR ((double) zoom[GlobalSaveIds::zoom], c.expectedZoom, 1e-6);
        }
    }
}

TEST_F (GlobalSaveTest, SelectedInputsAreNumberedOverTheSelectedOnes)
{
    inputs.setDeviceNames ({ "A", "B", "C", "D", "E" });
    for (int i : { 0, 2, 4 })
        inputs.setSelected (i, true, false);
    GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
    GlobalSettingsStore store (settings, inputs, hooks());
    store.save();
    const auto active = savedTree().getChildWithName (GlobalSaveIds::activeInputs);
    // Inputs are numbered over the selected ones only, so C, the third device, is saved as
    // Input_1.
    EXPECT_EQ (active.getNumProperties(), 3);
    EXPECT_EQ (active[GlobalSaveIds::input (0)].toString(), "A");
    EXPECT_EQ (active[GlobalSaveIds::input (1)].toString(), "C");
    EXPECT_EQ (active[GlobalSaveIds::input (2)].toString(), "E");
}

TEST_F (GlobalSaveTest, WantedInputsThatAreNotListedInThisRunAreKept)
{
    // "Keys" was saved but is not plugged in this run; "jack:out" went with its server.
    GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
    GlobalSettingsStore::getFile().replaceWithText (
        R"(<GlobalSaveTree><MidiInputSelector_ActiveInputs Input_0="Keys" Input_1="Pad"/></GlobalSaveTree>)");
    auto h = hooks();
    // The hook lists names waiting for their server. "Pad" is both waiting and listed in this run,
    // so it must not be saved twice.
    h.getInputsAwaitingTheirServer = [] { return juce::StringArray { "jack:out", "Pad" }; };
    GlobalSettingsStore store (settings, inputs, h);
    store.start();
    inputs.setDeviceNames ({ "Other", "Pad" });
    inputs.setSelected (0, true, true);
    // Pad becomes selected as soon as the list shows it, because the file wanted it.
    ASSERT_TRUE (inputs.getItem (1).selected);

    store.save();
    const auto active = savedTree().getChildWithName (GlobalSaveIds::activeInputs);
    juce::StringArray saved;
    for (int i = 0; i < active.getNumProperties(); ++i)
        saved.add (active[GlobalSaveIds::input (i)].toString());
    // Listed selections come first in list order, then wanted names that are not listed: "Keys"
    // from the file, then "jack:out" from the hook.
    EXPECT_EQ (saved, (juce::StringArray { "Other", "Pad", "Keys", "jack:out" }));
}

TEST_F (GlobalSaveTest, ADeviceThatAppearsLaterIsStillSelected)
{
    GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
    GlobalSettingsStore::getFile().replaceWithText (R"(<GlobalSaveTree><MidiInputSelector_ActiveInputs Input_0="Keys"/></GlobalSaveTree>)");
    int selections = 0;
    inputs.onSelectionChanged = [&] { ++selections; };
    GlobalSettingsStore store (settings, inputs, hooks());
    store.start();
    // Before any device list exists, the active names are those read from the file.
    EXPECT_EQ (store.getActiveInputNames(), juce::StringArray ("Keys"));

    // The list fills in without the saved device, then shows it: ticked as it appears,
    // without waiting for a timer.
    inputs.setDeviceNames ({ "Pad" });
    // A list without the wanted device selects nothing.
    EXPECT_FALSE (inputs.getItem (0).selected);
    inputs.setDeviceNames ({ "Pad", "Keys" });
    EXPECT_TRUE (inputs.getItem (1).selected);
    EXPECT_FALSE (inputs.getItem (0).selected);
    // The device appearing ticks it in the same call, and onSelectionChanged fires once.
    EXPECT_EQ (selections, 1);

    // Once found, a device that goes and comes back is offered unticked.
    inputs.setDeviceNames ({ "Pad" });
    inputs.setDeviceNames ({ "Pad", "Keys" });
    // Once found, the wanted name is used up, so its second appearance leaves it unticked and
    // fires nothing.
    EXPECT_FALSE (inputs.getItem (1).selected);
    EXPECT_EQ (selections, 1);
}

TEST_F (GlobalSaveTest, QuickLoadPathsThatExistAreRestored)
{
    const auto kept = PresetManager::getFactoryPresetsFolder().getChildFile ("4 voices - 4 parts.xml");
    GlobalSettingsStore::getFile().replaceWithText ("<GlobalSaveTree><QuickLoadPresets QLP_0=\"\" QLP_1=\"" + kept.getFullPathName()
                                          + "\" QLP_2=\"/nowhere/gone.xml\" QLP_3=\"relative.xml\"/></GlobalSaveTree>");
    // Slot 2 is filled in advance, so the test can show that a path which no longer exists leaves
    // the slot as it was.
    slots[2] = kept;
    GlobalSettingsStore store (settings, inputs, hooks());
    store.load();
    // An empty path and a relative name both leave their slot empty; only the existing absolute
    // path is restored.
    EXPECT_EQ (slots[0], juce::File());
    EXPECT_EQ (slots[1], kept);
    EXPECT_EQ (slots[2], kept); // a vanished path leaves the slot as it was
    EXPECT_EQ (slots[3], juce::File());
}

TEST_F (GlobalSaveTest, AnUnreadableFileIsKeptAsideBeforeItIsReplaced)
{
    GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
    const juce::String damaged = "<GlobalSaveTree><QuickLoadPresets QLP_0=\"/my/precious.xml\"";
    // Truncated XML that cannot be parsed.
    GlobalSettingsStore::getFile().replaceWithText (damaged);
    settings.set (SettingsModel::Value::waitTime, 60);
    {
        GlobalSettingsStore store (settings, inputs, hooks());
        store.start();
        // start applies nothing from a file it cannot read, so the value set beforehand stays.
        EXPECT_EQ (settings.getWaitTime(), 60.0f); // nothing applied
        store.finishStart();
        store.save();
    }
    // The damaged text is copied aside unchanged before save writes a readable file in its place.
    EXPECT_EQ (GlobalSettingsStore::getUnreadableCopyFile().loadFileAsString(), damaged);
    EXPECT_TRUE (savedTree().isValid());
}

// A user of an earlier build starts this one: the folder moves (on one file system, or onto
// another), the slots find their presets in the new place, and the settings stay.
TEST_F (GlobalSaveTest, AnEarlierBuildsFolderMovesWithItsSlotsAndSettings)
{
    using namespace partivox::test;
    // Runs once with a plain rename, given as a null function, and once with
    // renameAcrossFileSystems. The move's outcome is expected to be "renamed" or "copied" to
    // match.
    for (const auto rename : { DataFolder::RenameFolder (nullptr), DataFolder::RenameFolder (renameAcrossFileSystems) })
    {
        SCOPED_TRACE (rename == nullptr ? "renamed" : "copied");
        FreshHome fresh;
        const auto earlier = DataFolder::earlierPlace();
        const auto factoryName = juce::String ("1 voice - 4 parts (unison 8va).xml");
        const auto elsewhere = fresh.home.getChildFile ("Elsewhere.xml");

        // What the earlier build left: factory presets, one of the user's, slots and a setting.
        DataFolder::setForThisRun (earlier);
        PresetManager::installFactoryPresets();
        const auto strings = PresetManager::getPresetsFolder().getChildFile ("Strings.xml");
        MatrixModel threeVoices;
        threeVoices.setNumActiveVoices (3);
        ASSERT_TRUE (strings.create());
        ASSERT_TRUE (strings.replaceWithText (PresetDocument::toXmlText (PresetDocument::saveStateToTree (threeVoices, "Strings"))));
        ASSERT_TRUE (strings.copyFileTo (elsewhere));
        // Clears all slots, then fills only three: a factory preset, a user preset inside the
        // earlier folder, and one outside it.
        std::fill (slots.begin(), slots.end(), juce::File());
        slots[0] = PresetManager::getFactoryPresetsFolder().getChildFile (factoryName);
        slots[3] = strings;
        slots[7] = elsewhere;
        {
            SettingsModel earlierSettings;
            earlierSettings.set (SettingsModel::Value::waitTime, 42);
            GlobalSettingsStore earlierStore (earlierSettings, inputs, hooks());
            earlierStore.save();
        }
        // Confirms the saved file holds the earlier absolute path, so the checks after the move
        // show that the path was rewritten.
        ASSERT_TRUE (GlobalSettingsStore::getFile().loadFileAsString().contains (strings.getFullPathName()));
        DataFolder::setForThisRun ({});

        // rewriteSlotPaths is passed to the move so that slot paths in the settings file point
        // into the new folder.
        const auto move = DataFolder::moveFromEarlierPlace (GlobalSettingsStore::rewriteSlotPaths, rename);
        ASSERT_EQ (move.outcome, rename == nullptr ? DataFolder::Move::Outcome::renamed : DataFolder::Move::Outcome::copied)
            << move.problem;
        // The earlier folder must be gone whether it was renamed or copied.
        ASSERT_FALSE (earlier.exists());

        // The start after the move.
        std::fill (slots.begin(), slots.end(), juce::File());
        SettingsModel restarted;
        GlobalSettingsStore store (restarted, inputs, hooks());
        store.start();
        EXPECT_FALSE (store.isFirstRun());
        // The wait time saved before the move is read from the moved file.
        EXPECT_EQ (restarted.getWaitTime(), 42.0f);
        const auto moved = DataFolder::get().getChildFile ("Presets");
        EXPECT_EQ (slots[0].getFullPathName(), moved.getChildFile ("Factory Presets").getChildFile (factoryName).getFullPathName());
        EXPECT_EQ (slots[7].getFullPathName(), elsewhere.getFullPathName()) << "a preset outside the folder stays where it is";
        // The user preset that was inside the earlier folder now resolves inside the moved Presets
        // folder.
        ASSERT_EQ (slots[3].getFullPathName(), moved.getChildFile ("Strings.xml").getFullPathName());

        ManualEngineClock clock;
        TickScheduler scheduler { clock, false };
        DelayedMessageQueue queue { scheduler };
        MatrixModel matrix;
        PresetManager presets (matrix, PluginContext { queue });
        presets.chooseFileToOpen = [] { return juce::File(); };
        // Loading the moved preset proves the file itself survived: it was saved with three active
        // voices.
        presets.loadPreset (slots[3].getFullPathName());
        EXPECT_TRUE (presets.didLastLoadSucceed());
        EXPECT_EQ (matrix.getNumActiveVoices(), 3);
        // Leaves the matrix empty again before the next round.
        matrix.clear();
    }
}

TEST_F (GlobalSaveTest, MovingLeavesASettingsFileItCannotReadAsItIs)
{
    const auto folder = GlobalSettingsStore::getFile().getParentDirectory();
    const juce::String damaged = "<GlobalSaveTree><QuickLoadPresets QLP_0=\"/old/Presets/a.xml\"";
    ASSERT_TRUE (GlobalSettingsStore::getFile().replaceWithText (damaged));
    // rewriteSlotPaths reports success on a file it cannot parse and leaves its text exactly as it
    // was.
    EXPECT_TRUE (GlobalSettingsStore::rewriteSlotPaths (folder, juce::File ("/old"), juce::File ("/new")));
    EXPECT_EQ (GlobalSettingsStore::getFile().loadFileAsString(), damaged);
}
