/*
 * Checks the preset box that plugin editors share: folder creation, saving a plugin's parameters
 * as XML, name checks, and listing and loading files. Presets live in a folder per plugin kind,
 * given by PluginPresetFolder::folderFor. A save writes each of getParams' pairs as an attribute
 * of one root element. A load applies a file's attribute values to the plugin by position, so a
 * file written by another kind of plugin still loads. The fixture deletes the folders around every
 * case, so each case starts with none.
 */
#include "PluginRig.h"
#include "plugins/OnLoadEditor.h"
#include "plugins/PluginDocumentIds.h"
#include "plugins/RepeaterEditor.h"
#include "files/SafeXml.h"

using namespace partivox::test;

namespace
{
/** Every test starts from a new installation: no preset folders yet. */
class PluginPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override { removeFolders(); }
    void TearDown() override { removeFolders(); }

    static void removeFolders()
    {
        // Deletes the parent of each Presets folder, so the plugin's folder goes together with
        // everything in it.
        PluginPresetFolder::folderFor ("Repeater").getParentDirectory().deleteRecursively();
        PluginPresetFolder::folderFor ("Trigger").getParentDirectory().deleteRecursively();
    }

    // A clock, scheduler and queue for plugins that are built outside a rig.
    ManualEngineClock clock;
    TickScheduler scheduler { clock, false };
    DelayedMessageQueue timer { scheduler };
};

// Lists a ComboBox's item texts in index order, including the first "save as new" item.
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));
    return items;
}
} // namespace

TEST_F (PluginPresetsTest, NewInstallationGetsAnEmptyFolder)
{
    const auto folder = PluginPresetFolder::folderFor ("Repeater");
    ASSERT_FALSE (folder.exists());
    RepeaterPattern r (0, 120, timer);
    RepeaterEditor editor (r);

    // Constructing the editor made the folder, which did not exist just before.
    EXPECT_TRUE (folder.isDirectory()) << "made when the first Repeater editor opens";
    EXPECT_TRUE (folder.getFullPathName().endsWith ("/.config/Partivox/Plugins/Repeater/Presets"));
    // With no files, the box holds only the save item and no name is shown.
    EXPECT_EQ (itemsOf (editor.getPresets().getBox()), juce::StringArray ("<Save as new preset...>"));
    EXPECT_TRUE (editor.getPresets().getDisplayedName().isEmpty()) << "shown as Untitled";
}

TEST_F (PluginPresetsTest, SaveWritesTheParamsAndShowsTheName)
{
    RepeaterPattern r (0, 120, timer);
    auto editor = std::make_unique<RepeaterEditor> (r);
    // Changes the pattern before saving. The attribute loop below checks the file against
    // getParams as it stands after this change.
    r.setNumSteps (3);
    ASSERT_TRUE (editor->getPresets().saveAs ("Groove"));

    const auto file = PluginPresetFolder::folderFor ("Repeater").getChildFile ("Groove.xml");
    const auto xml = SafeXml::load (file);
    ASSERT_NE (xml, nullptr);
    // One root element with no children. Each parameter is one attribute, with name and value both
    // in getParams order.
    EXPECT_EQ (xml->getTagName(), PluginDocumentIds::presetRoot.toString());
    EXPECT_EQ (xml->getNumChildElements(), 0);
    const auto params = r.getParams();
    ASSERT_EQ (xml->getNumAttributes(), (int) params.size());
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), params[(size_t) i].first);
        EXPECT_EQ (xml->getAttributeValue (i), params[(size_t) i].second);
    }
    // The file starts with an XML declaration that names UTF-8.
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // After the save, the new name is listed and shown.
    EXPECT_EQ (itemsOf (editor->getPresets().getBox()), juce::StringArray ("<Save as new preset...>", "Groove"));
    EXPECT_EQ (editor->getPresets().getDisplayedName(), "Groove");

    // The name stays with the plugin when its editor closes and opens again.
    editor = std::make_unique<RepeaterEditor> (r);
    EXPECT_EQ (editor->getPresets().getDisplayedName(), "Groove");
}

TEST_F (PluginPresetsTest, UnsafeOrExistingNamesAreRefused)
{
    RepeaterPattern r (0, 120, timer);
    PluginPresetBox presets (r, "Repeater");
    ASSERT_TRUE (presets.saveAs ("Groove"));
    const auto folder = PluginPresetFolder::folderFor ("Repeater");
    // Keeps the file's text so a refused save that still wrote could be noticed. The step change
    // makes any such write show.
    const auto before = folder.getChildFile ("Groove.xml").loadFileAsString();
    r.setNumSteps (5);

    using V = SafeFileName::Verdict;
    // "Groove.xml" counts as the existing Groove, so a trailing .xml names the same preset. Names
    // containing a slash are refused as a separator.
    const std::pair<const char*, V> cases[] = {
        { "Groove", V::exists }, { "Groove.xml", V::exists }, { "../Groove2", V::separator },
        { "sub/Groove", V::separator }, { "..", V::parentReference }, { "", V::empty },
    };
    for (const auto& [name, verdict] : cases)
    {
        SCOPED_TRACE (name);
        // The reason starts as ok, so a matching verdict shows that saveAs wrote it.
        auto reason = V::ok;
        EXPECT_FALSE (presets.saveAs (name, &reason));
        EXPECT_EQ (reason, verdict);
    }
    EXPECT_EQ (folder.getChildFile ("Groove.xml").loadFileAsString(), before);
    // Only Groove.xml is in the folder, and "../Groove2" created nothing one level up.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("Groove2.xml").exists());
}

TEST_F (PluginPresetsTest, SubfolderFilesAreListedByNameInAStableOrder)
{
    const auto folder = PluginPresetFolder::folderFor ("Repeater");
    // A preset in a subfolder, a non-XML file, and a leftover temporary file beside the presets.
    ASSERT_TRUE (folder.getChildFile ("Live/Ballad.xml").create().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Alpha.xml").create().wasOk());
    ASSERT_TRUE (folder.getChildFile ("notes.txt").create().wasOk());
    ASSERT_TRUE (folder.getChildFile (".Alpha.xml.0123456789abcdef.tmp").create().wasOk());

    RepeaterPattern r (0, 120, timer);
    PluginPresetBox presets (r, "Repeater");
    // The subfolder file is listed by its bare name, while the .txt and .tmp files are not.
    // Refreshing gives the same order.
    EXPECT_EQ (itemsOf (presets.getBox()), juce::StringArray ("<Save as new preset...>", "Alpha", "Ballad"));
    presets.refreshPresetList();
    EXPECT_EQ (itemsOf (presets.getBox()), juce::StringArray ("<Save as new preset...>", "Alpha", "Ballad"));
    // Listing the folder also deleted the leftover temporary file.
    EXPECT_FALSE (folder.getChildFile (".Alpha.xml.0123456789abcdef.tmp").exists()) << "a leftover of a broken save";
}

TEST_F (PluginPresetsTest, ChoosingAFileAppliesItByPositionWhateverWroteIt)
{
    // A rig puts the trigger in a slot, so applying the preset fires it.
    PluginRig rig;
    {
        RepeaterPattern source (0, 120, rig.timer);
        source.setNumSteps (1);
        // A one-step Repeater preset. It is written here and then copied into the Trigger folder.
        ASSERT_TRUE (PluginPresetBox (source, "Repeater").saveAs ("Crossover"));
    }
    const auto trigger = PluginPresetFolder::folderFor ("Trigger").getChildFile ("FromRepeater.xml");
    ASSERT_TRUE (trigger.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (PluginPresetFolder::folderFor ("Repeater").getChildFile ("Crossover.xml").copyFileTo (trigger));

    auto& onLoad = rig.load (0, 0, std::make_unique<OnLoadTrigger> (0, rig.timer));
    OnLoadEditor editor (onLoad);
    auto& presets = editor.getPresets();
    ASSERT_EQ (itemsOf (presets.getBox()), juce::StringArray ("<Save as new preset...>", "FromRepeater"));

    // Choosing index 1 loads FromRepeater, as a pick from the menu would.
    presets.getBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (presets.getDisplayedName(), "FromRepeater");
    pumpMessages (5);
    EXPECT_EQ (presets.getBox().getSelectedItemIndex(), -1) << "the box shows the name, not a selection";

    // Row 0 reads BPM "120" (on), NumSteps "1" (CC mode), Step_0_State "1" (controller 2),
    // Step_0_Velocity "0.5" (value index 0) and Division "4" (the name); row 1 starts at
    // DivisionMod "0" (off). Being in a slot, the trigger fires at once.
    const auto& row = onLoad.getSettings().rows[0];
    EXPECT_TRUE (row.enabled);
    EXPECT_TRUE (row.controllerMode);
    EXPECT_EQ (row.name, "4");
    EXPECT_FALSE (onLoad.getSettings().rows[1].enabled);
    EXPECT_EQ (editor.getRow (0).getNameLabel().getText(), "4") << "the open editor shows it at once";
    EXPECT_TRUE (editor.getRow (0).getControllerSwitch().getToggleState());

    const auto out = rig.takePluginOutputs();
    ASSERT_FALSE (out.empty());
    // Controller 2 with value 1: value index 0 fires value 1, one above the index.
    EXPECT_EQ (out.front().bytes, (std::vector<juce::uint8> { 0xb0, 2, 1 }));
}

TEST_F (PluginPresetsTest, MissingOrMalformedFilesChangeNothing)
{
    RepeaterPattern r (0, 120, timer);
    PluginPresetBox presets (r, "Repeater");
    r.setNumSteps (4);
    ASSERT_TRUE (presets.saveAs ("Good"));
    const auto folder = PluginPresetFolder::folderFor ("Repeater");
    // One file ends inside an unterminated tag, and the other nests 10000 opening tags.
    ASSERT_TRUE (folder.getChildFile ("Broken.xml").replaceWithText ("<RepeaterParams BPM=\"90\""));
    ASSERT_TRUE (folder.getChildFile ("Deep.xml").replaceWithText (juce::String::repeatedString ("<a>", 10000)));
    presets.refreshPresetList();
    const auto before = r.getParams();

    auto& box = presets.getBox();
    // Starts at 1 to skip the save item, and skips Good, so each other file is chosen once.
    for (int i = 1; i < box.getNumItems(); ++i)
    {
        if (box.getItemText (i) == "Good")
            continue;
        box.setSelectedItemIndex (i, juce::sendNotificationSync);
        // A file that fails to load changes neither the parameters nor the shown name.
        EXPECT_EQ (r.getParams(), before) << box.getItemText (i);
        EXPECT_EQ (presets.getDisplayedName(), "Good");
    }
    // A missing file and an empty path both return false and leave the parameters as they were.
    EXPECT_FALSE (presets.loadPresetFile (folder.getChildFile ("Missing.xml").getFullPathName()));
    EXPECT_FALSE (presets.loadPresetFile ({}));
    EXPECT_EQ (r.getParams(), before);
}
