/*
 * Tests PresetManager against the real disk. The fixture deletes the program's data folder before
 * and after each test, so every manager starts as on a first run, and creating one installs the
 * factory presets. Its dialogs are replaced by lambdas that answer from fixture fields: the file
 * to open or save, a yes/no answer, and a list of overwrite prompts. Every state change the matrix
 * reports is counted. The tests then drive loading, saving, "new" and cancelling, and read the
 * results back from the model, the manager and the files.
 */
#include "presets/PresetManager.h"
#include "PartivoxBinaryData.h"

#include <gtest/gtest.h>

namespace
{
/** Each test starts without the program's data folder and leaves none behind. */
struct PresetsTest : testing::Test
{
    // Starting without the folder is what makes the manager install the factory presets again in
    // each test.
    PresetsTest() { PresetManager::getDataFolder().deleteRecursively(); }
    ~PresetsTest() override
    {
        // Releases plugins that a loaded preset created before the folder is removed and the
        // members are destroyed.
        matrix.clear();
        PresetManager::getDataFolder().deleteRecursively();
    }

    static juce::MemoryBlock resource (const juce::String& fileName)
    {
        for (int i = 0; i < PartivoxBinaryData::namedResourceListSize; ++i)
        {
            if (fileName == PartivoxBinaryData::originalFilenames[i])
            {
                int size = 0;
                const auto* data = PartivoxBinaryData::getNamedResource (PartivoxBinaryData::namedResourceList[i], size);
                // The embedded bytes exactly, for a byte-for-byte comparison with the installed
                // file.
                return { data, (size_t) size };
            }
        }
        // An unknown name gives an empty block, so a comparison against it fails instead of
        // crashing.
        return {};
    }

    static juce::File factory (const juce::String& name) { return PresetManager::getFactoryPresetsFolder().getChildFile (name); }

    /** A manager whose dialogs answer from the test. */
    std::unique_ptr<PresetManager> makePresets()
    {
        // Plugins that a loaded preset creates run on the fixture's manually driven queue.
        auto p = std::make_unique<PresetManager> (matrix, PluginContext { timer });
        p->chooseFileToOpen = [this] { return nextOpen; };
        p->chooseFileToSave = [this] { return nextSave; };
        p->confirmNew = [this] { return answer; };
        // Records which name was asked about, then answers like the other confirmations.
        p->confirmOverwrite = [this] (const juce::String& name) {
            overwriteAsked.add (name);
            return answer;
        };
        // Hooked after the manager exists, so stateChanges counts only what happens after the
        // manager has been created.
        matrix.onStateChanged = [this] { ++stateChanges; };
        return p;
    }

    ManualEngineClock clock;
    TickScheduler scheduler { clock, false };
    DelayedMessageQueue timer { scheduler };
    MatrixModel matrix;
    juce::File nextOpen, nextSave;
    bool answer = true;
    juce::StringArray overwriteAsked;
    int stateChanges = 0;
};

const char* const factoryNames[] = { "1 voice - 4 parts (unison 8va).xml",       "3 voices - 3 parts (open position).xml",
                                     "3 voices - 4 parts (dbl lead).xml",        "3 voices & mel - 5 parts (3 & 2mel).xml",
                                     "3 voices & mel - full orch (example).xml", "4 voices - 4 parts (rhythm).xml",
                                     "4 voices - 4 parts.xml",                   "5 voices - 5 parts.xml" };
} // namespace

TEST_F (PresetsTest, FirstStartInstallsTheFactoryPresetsByteForByte)
{
    auto presets = makePresets();
    EXPECT_TRUE (PresetManager::getPresetsFolder().isDirectory());
    // The factory presets sit in a "Factory Presets" folder under ~/.config/Partivox/Presets.
    EXPECT_EQ (PresetManager::getFactoryPresetsFolder().getFullPathName(),
               juce::File ("~").getFullPathName() + "/.config/Partivox/Presets/Factory Presets");
    for (auto* name : factoryNames)
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (factory (name).loadFileAsData (onDisk));
        EXPECT_EQ (onDisk, resource (name));
    }
}

TEST_F (PresetsTest, AFactoryPresetComesBackOnlyWhenMissing)
{
    // Creating the manager installs the presets; the steps below then delete one, edit one and
    // move one into a subfolder before installing again.
    makePresets();
    factory (factoryNames[0]).deleteFile();
    factory (factoryNames[1]).replaceWithText ("edited");
    // A same-named file in a sub-folder counts as present.
    factory ("Mine").createDirectory();
    factory (factoryNames[2]).moveFileTo (factory ("Mine").getChildFile (factoryNames[2]));

    // Installing again only adds files that are absent: the edited file stays as edited and the
    // moved file is not written back at the top level.
    PresetManager::installFactoryPresets();
    EXPECT_TRUE (factory (factoryNames[0]).existsAsFile());
    EXPECT_EQ (factory (factoryNames[1]).loadFileAsString(), "edited");
    EXPECT_FALSE (factory (factoryNames[2]).existsAsFile());
}

TEST_F (PresetsTest, LoadingAFactoryPresetSetsNameSummaryAndSetUp)
{
    auto presets = makePresets();
    const auto path = factory ("1 voice - 4 parts (unison 8va).xml").getFullPathName();
    // loadPreset returns the path it actually loaded.
    EXPECT_EQ (presets->loadPreset (path), path);
    // The name is the file name without ".xml".
    EXPECT_EQ (presets->getCurrentName(), "1 voice - 4 parts (unison 8va)");
    EXPECT_EQ (presets->getSummary(), "| 1 | M");
    EXPECT_EQ (presets->getCurrentPath(), path);
    EXPECT_EQ (matrix.getPolyRange(), std::make_pair (24, 60));
    EXPECT_TRUE (matrix.getCell (3, MatrixModel::upperSplitVoice));
    EXPECT_EQ (matrix.getInstrumentName (0), "Port 01");
    auto transposer = matrix.getPluginSlot (1, 0).get();
    ASSERT_NE (transposer, nullptr);
    EXPECT_EQ (transposer->typeName, "Transpose");
    EXPECT_EQ (transposer->getParams(), (ParamList { { "CurrentTransposition", "12" } }));
    EXPECT_EQ (stateChanges, 3); // the clear, the voice count while loading, then the load itself
}

TEST_F (PresetsTest, SaveAsThenNewThenSave)
{
    auto presets = makePresets();
    matrix.setNumActiveVoices (3);
    matrix.setCell (0, 2, true, false);
    nextSave = PresetManager::getPresetsFolder().getChildFile ("Strings.xml");
    // The save dialog answers nextSave; the manager then takes the name and summary from the saved
    // file.
    presets->saveAs();
    EXPECT_EQ (presets->getCurrentName(), "Strings");
    EXPECT_EQ (presets->getSummary(), "| 3 |");
    EXPECT_TRUE (matrix.getCell (0, 2));
    EXPECT_TRUE (nextSave.loadFileAsString().contains ("PresetName=\"Strings\""));

    // "New" is confirmed by answer (true here) and resets the model to one voice with no cells
    // set, but keeps the current path.
    presets->setNew();
    EXPECT_EQ (presets->getCurrentName(), "");
    EXPECT_EQ (presets->getSummary(), "");
    EXPECT_EQ (matrix.getNumActiveVoices(), 1);
    EXPECT_FALSE (matrix.getCell (0, 2));

    // The path stayed: "Save" asks to overwrite Strings.xml and then reloads it.
    presets->save();
    // The overwrite prompt gets the file name alone, not the full path.
    EXPECT_EQ (overwriteAsked, juce::StringArray ("Strings.xml"));
    EXPECT_EQ (presets->getCurrentName(), "Strings");
    // The reloaded file now holds the "new" set-up: one voice and no splits.
    EXPECT_EQ (presets->getSummary(), "| 1 |");
}

TEST_F (PresetsTest, CancelledDialogsChangeNothing)
{
    auto presets = makePresets();
    matrix.setNumActiveVoices (4);
    // Counting starts here, so only what the cancelled calls below change is counted.
    stateChanges = 0;
    // With an empty path the open dialog answers an empty File, which counts as cancelled and
    // returns "".
    EXPECT_EQ (presets->loadPreset ({}), "");
    EXPECT_EQ (presets->savePreset ({}), "");
    presets->saveAs();
    answer = false;
    // With answer false, "New" is refused and the four voices stay.
    presets->setNew();
    EXPECT_EQ (matrix.getNumActiveVoices(), 4);
    EXPECT_EQ (stateChanges, 0);
    // The search is not recursive, so the factory presets in their subfolder do not count; no file
    // was written by any cancelled save.
    EXPECT_TRUE (PresetManager::getPresetsFolder().findChildFiles (juce::File::findFiles, false, "*").isEmpty());
}

TEST_F (PresetsTest, AFileThatDoesNotParseLeavesTheSetUpButStillNotifies)
{
    auto presets = makePresets();
    presets->loadPreset (factory ("5 voices - 5 parts.xml").getFullPathName());
    const auto bad = PresetManager::getPresetsFolder().getChildFile ("Broken.xml");
    // A truncated document, one with a DOCTYPE declaration and an empty file; none of them changes
    // the loaded set-up.
    for (const char* content : { "<SaveTree><Properties", "<!DOCTYPE x SYSTEM \"/etc/passwd\"><SaveTree/>", "" })
    {
        SCOPED_TRACE (content);
        bad.replaceWithText (content);
        const auto before = stateChanges;
        // The path is returned as loaded even though nothing was read from it.
        EXPECT_EQ (presets->loadPreset (bad.getFullPathName()), bad.getFullPathName());
        EXPECT_EQ (presets->getCurrentName(), "5 voices - 5 parts");
        EXPECT_EQ (matrix.getNumActiveVoices(), 5);
        // Each failed load still sends exactly one state notification.
        EXPECT_EQ (stateChanges, before + 1);
    }
}

TEST_F (PresetsTest, AVanishedFileAsksForAnother)
{
    auto presets = makePresets();
    nextOpen = factory ("4 voices - 4 parts.xml");
    // A missing file makes the manager ask for another through the open dialog, and the path of
    // that file is returned.
    EXPECT_EQ (presets->loadPreset (PresetManager::getPresetsFolder().getChildFile ("gone.xml").getFullPathName()), nextOpen.getFullPathName());
    EXPECT_EQ (presets->getCurrentName(), "4 voices - 4 parts");
}

TEST_F (PresetsTest, SummaryOfAFileForTheQuickLoadSlots)
{
    makePresets();
    // readSummary reads a file's summary without loading it into the model.
    const auto summary = PresetManager::readSummary (factory ("3 voices & mel - full orch (example).xml"));
    ASSERT_TRUE (summary.has_value());
    EXPECT_EQ (summary->numActiveVoices, 3);
    EXPECT_FALSE (summary->lowerSplitActive);
    EXPECT_TRUE (summary->upperSplitActive);
    EXPECT_EQ (summary->instrumentNames[0], "Picc.");
    // One instrument name per row, 32 in all.
    EXPECT_EQ (summary->instrumentNames.size(), 32);
    // A file that does not exist gives no summary rather than an empty one.
    EXPECT_FALSE (PresetManager::readSummary (PresetManager::getPresetsFolder().getChildFile ("none.xml")).has_value());
}
