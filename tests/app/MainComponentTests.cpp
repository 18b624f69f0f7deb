#include "Gestures.h"
#include "TestSupport.h"
#include "app/MainComponent.h"
#include "keyboard/KeyboardRange.h"
#include "ports/NonePortKit.h"
#include "remote/RemoteTestSupport.h"

#include <gtest/gtest.h>

using partivox::test::Gestures;

namespace
{
/** The real main component in a window of its own, with no ports, a remote server on a
    free loopback port that does not announce itself, no update check, and a fresh data
    folder. */
struct MainWindowRig
{
    static MainComponent::Options options()
    {
        MainComponent::Options o;
        o.core.makePortKit = [] { return std::make_unique<NonePortKit>(); };
        o.core.remote = partivox::test::loopbackServerOptions();
        o.core.web = partivox::test::loopbackWebOptions();
        o.updateSite = juce::URL();
        return o;
    }

    MainWindowRig()
    {
        PresetManager::getDataFolder().deleteRecursively();
        main = std::make_unique<MainComponent> (options());
        main->isTabKeyDown = [this] { return tabDown; };
        main->showDeviceInUseDialog = [this] { ++deviceDialogs; };
        // No test may leave a real dialog waiting for a person.
        auto& presets = main->getCore().getPresets();
        presets.chooseFileToOpen = [] { return juce::File(); };
        presets.chooseFileToSave = [] { return juce::File(); };
        presets.confirmNew = [] { return false; };
        presets.confirmOverwrite = [] (const juce::String&) { return false; };
        window.setContentNonOwned (main.get(), true);
        gestures = std::make_unique<Gestures> (window);
        partivox::test::pumpMessages (30);
        EXPECT_TRUE (gestures->focus (*main)) << "the shortcuts need the keyboard focus";
    }

    ~MainWindowRig()
    {
        window.clearContentComponent();
        main.reset();
        PresetManager::getDataFolder().deleteRecursively();
    }

    SwitchesModel& switches() { return main->getCore().getSwitches(); }
    bool key (int code, juce::ModifierKeys mods = {}) { return gestures->key (code, mods); }

    juce::DocumentWindow window { "Partivox", juce::Colours::black, 0 };
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<Gestures> gestures;
    bool tabDown = false;
    int deviceDialogs = 0;
};
} // namespace

TEST (MainLayout, BandsFollowTheDisplayAndTheZoom)
{
    MainLayout::Inputs in;
    in.width = 1200;
    in.height = 800;
    in.displayWidth = 1440;
    in.displayHeight = 1000;
    in.zoom = 0.03f;
    in.whiteKeyCount = KeyboardRange::whiteKeyCount;
    in.matrixGridWidth = 273;
    const auto l = MainLayout::compute (in);

    EXPECT_EQ (KeyboardRange::whiteKeyCount, 52);
    EXPECT_EQ (l.menuBar, juce::Rectangle<int> (0, 0, 1200, 41));
    EXPECT_EQ (l.presetBand, juce::Rectangle<int> (0, 42, 1200, 41));
    EXPECT_EQ (l.keyboardBand, juce::Rectangle<int> (0, 758, 1200, 42));
    EXPECT_EQ (l.keyboard.getWidth(), 520) << "10 pixels for each of 52 white keys";
    EXPECT_EQ (l.keyboard.getCentreX(), 600);
    // The matrix fills what is left but a one-pixel gap above the keyboard band.
    EXPECT_EQ (l.matrix, juce::Rectangle<int> (0, 82, 1200, 800 - 82 - 42 - 1));
    EXPECT_FLOAT_EQ (l.matrixFooterHeight, 1.35f * 42.0f);
    EXPECT_EQ (l.performPage.getBottom(), l.matrix.getBottom() - 56) << "the matrix footer stays free";
    EXPECT_EQ (l.presetMenu.getWidth(), (int) (1.035f * 273.0f));
    EXPECT_EQ (l.presetMenu.getCentreY(), l.presetBand.getCentreY());
    EXPECT_EQ (l.bypassOverlay, juce::Rectangle<int>::leftTopRightBottom (0, 41, 1200, 758));

    // On the perform page the preset band and menu have no size; the menu keeps its place.
    in.orchestrateOn = false;
    in.performOn = true;
    in.presetMenuPosition = { 300, 50 };
    const auto p = MainLayout::compute (in);
    EXPECT_TRUE (p.presetBand.isEmpty());
    EXPECT_EQ (p.presetMenu, juce::Rectangle<int> (300, 50, 0, 0));
    EXPECT_EQ (p.matrix.getY(), 41);
}

TEST (MainComponent, LaysOutItsBandsFromTheDisplay)
{
    MainWindowRig rig;
    const auto display = rig.main->getDisplayArea();
    ASSERT_FALSE (display.isEmpty());
    const auto& l = rig.main->getLayout();
    // A first start picks the zoom that gives the matrix the same size on any display.
    EXPECT_NEAR ((float) l.menuBar.getHeight(), 35.56f * 1.37f, 1.0f);

    // The zoom slider's default gives the factor 0.03; the bands follow it at once.
    rig.main->getCore().getSettings().set (SettingsModel::Value::zoom, 1.0);
    EXPECT_EQ (rig.main->getMenuBar().getBounds(), l.menuBar);
    EXPECT_EQ (rig.main->getPresetMenu().getBounds(), l.presetMenu);
    EXPECT_EQ (l.menuBar.getHeight(), (int) (0.03f * (float) display.getHeight() * 1.37f));
    if (display.getHeight() == 1000 && display.getWidth() == 1440)
    {
        EXPECT_EQ (l.menuBar.getHeight(), 41);
        EXPECT_EQ (l.presetBand.getHeight(), 41);
        EXPECT_EQ (l.keyboardBand.getHeight(), 42);
        EXPECT_EQ (l.keyboard.getWidth(), 520);
    }
    // The window cannot be made smaller than 960 x 568 nor larger than 4000 x 4000.
    auto* constrainer = rig.window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 960);
    EXPECT_EQ (constrainer->getMinimumHeight(), 568);
    EXPECT_EQ (constrainer->getMaximumWidth(), 4000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 4000);
}

TEST (MainComponent, ShortcutsActInOrder)
{
    MainWindowRig rig;
    auto& matrix = rig.main->getCore().getMatrix();
    auto& switches = rig.switches();

    // Digits set the number of voices (and the engine's mode follows).
    EXPECT_TRUE (rig.key ('3'));
    EXPECT_EQ (matrix.getNumActiveVoices(), 3);
    EXPECT_EQ (rig.main->getCore().getEngine().getMode(), 1) << "three voices: poly mode";
    EXPECT_TRUE (rig.key ('1'));
    EXPECT_EQ (rig.main->getCore().getEngine().getMode(), 0) << "one voice: mono mode";
    EXPECT_FALSE (rig.key ('9'));
    EXPECT_FALSE (rig.key ('x'));

    // B toggles bypass; Escape toggles power.
    EXPECT_TRUE (rig.key ('b'));
    EXPECT_TRUE (switches.isBypassOn());
    EXPECT_TRUE (rig.key ('B'));
    EXPECT_FALSE (switches.isBypassOn());
    EXPECT_TRUE (rig.key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (switches.isPowerOn());

    // With power off only Escape acts.
    for (auto code : { (int) 'b', (int) '4', (int) 's' })
    {
        SCOPED_TRACE (code);
        EXPECT_FALSE (rig.key (code, code == 's' ? juce::ModifierKeys::commandModifier : 0));
    }
    EXPECT_FALSE (switches.isBypassOn());
    EXPECT_EQ (matrix.getNumActiveVoices(), 1);
    EXPECT_TRUE (rig.key (juce::KeyPress::escapeKey));
    EXPECT_TRUE (switches.isPowerOn());

    // With the settings page open, Escape closes it and leaves power as it is.
    switches.setSettingsOpen (true);
    EXPECT_TRUE (rig.key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (switches.isSettingsOpen());
    EXPECT_TRUE (switches.isPowerOn());
    EXPECT_TRUE (rig.key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (switches.isPowerOn());
}

TEST (MainComponent, CommandShortcutsGoThroughThePresetManager)
{
    MainWindowRig rig;
    auto& presets = rig.main->getCore().getPresets();
    int opens = 0, saves = 0, overwrites = 0, news = 0;
    juce::File saveTarget;
    presets.chooseFileToOpen = [&] { ++opens; return juce::File(); };
    presets.chooseFileToSave = [&] { ++saves; return saveTarget; };
    presets.confirmOverwrite = [&] (const juce::String&) { ++overwrites; return true; };
    presets.confirmNew = [&] { ++news; return false; };
    const auto command = juce::ModifierKeys::commandModifier;

    EXPECT_TRUE (rig.key ('o', command));
    EXPECT_EQ (opens, 1);
    EXPECT_TRUE (rig.key ('n', command));
    EXPECT_EQ (news, 1);
    EXPECT_FALSE (rig.key ('q', command)) << "other letters are left to others";

    // No current preset: Save asks for a file, saves it and loads it.
    saveTarget = PresetManager::getPresetsFolder().getChildFile ("Strings.xml");
    EXPECT_TRUE (rig.key ('s', command));
    EXPECT_EQ (saves, 1);
    ASSERT_TRUE (saveTarget.existsAsFile());
    EXPECT_EQ (presets.getCurrentPath(), saveTarget.getFullPathName());

    // A current preset on disk: Save asks to overwrite; with Shift it saves as.
    EXPECT_TRUE (rig.key ('s', command));
    EXPECT_EQ (overwrites, 1);
    EXPECT_EQ (saves, 1);
    saveTarget = PresetManager::getPresetsFolder().getChildFile ("Strings 2.xml");
    EXPECT_TRUE (rig.key ('s', command | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (saves, 2);
    EXPECT_EQ (presets.getCurrentPath(), saveTarget.getFullPathName());
}

TEST (MainComponent, DeleteClearsOnlyASelectedSlotWithAFileOnThePerformPage)
{
    MainWindowRig rig;
    auto& slots = rig.main->getCore().getSlots();
    const auto file = PresetManager::getPresetsFolder().getChildFile ("Slot.xml");
    rig.main->getCore().getPresets().chooseFileToSave = [file] { return file; };
    ASSERT_TRUE (rig.main->getCore().getPresets().savePreset ({}).isNotEmpty());

    auto& slot = slots.getSlot (30);
    slot.setPresetFile (file);
    slots.requestLoad (30);
    ASSERT_TRUE (slot.isSelected());

    EXPECT_FALSE (rig.key (juce::KeyPress::deleteKey)) << "not on the matrix page";
    EXPECT_TRUE (slot.isSelected());

    rig.switches().selectPage (SwitchesModel::Page::perform);
    file.moveFileTo (file.withFileExtension ("moved"));
    EXPECT_FALSE (rig.key (juce::KeyPress::deleteKey)) << "the slot's file is gone";
    file.withFileExtension ("moved").moveFileTo (file);

    EXPECT_TRUE (rig.key (juce::KeyPress::deleteKey));
    EXPECT_FALSE (slot.isSelected());
    EXPECT_TRUE (slot.getPresetFile().isEmpty());
    EXPECT_TRUE (file.existsAsFile()) << "the preset file itself stays";
}

TEST (MainComponent, TabSwitchesPagesWhileHeld)
{
    MainWindowRig rig;
    auto& switches = rig.switches();
    auto& keys = *rig.gestures;
    ASSERT_EQ (switches.getPage(), SwitchesModel::Page::orchestrate);

    rig.tabDown = true;
    keys.keyDown (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (switches.getPage(), SwitchesModel::Page::perform);
    EXPECT_TRUE (rig.main->getLayout().presetBand.isEmpty());

    // Every further key press or release while Tab is held switches again.
    keys.keyDown (juce::KeyPress ('x'));
    EXPECT_EQ (switches.getPage(), SwitchesModel::Page::orchestrate);
    EXPECT_FALSE (rig.main->getLayout().presetBand.isEmpty());
    keys.keyUp();
    EXPECT_EQ (switches.getPage(), SwitchesModel::Page::perform);

    // Tab up: the page stays.
    rig.tabDown = false;
    keys.keyUp();
    EXPECT_EQ (switches.getPage(), SwitchesModel::Page::perform);
    keys.key ('x');
    EXPECT_EQ (switches.getPage(), SwitchesModel::Page::perform);

    switches.setPower (false);
    rig.tabDown = true;
    keys.keyDown (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (switches.getPage(), SwitchesModel::Page::perform) << "Tab does nothing while power is off";
    rig.tabDown = false;
    keys.keyUp();
}

TEST (MainComponent, OverlaysFollowPowerAndBypassAndAnswerClicks)
{
    MainWindowRig rig;
    auto& switches = rig.switches();
    auto& bypass = rig.main->getBypassOverlay();
    auto& off = rig.main->getOffOverlay();

    rig.gestures->click (rig.main->getMenuBar().getBypassButton());
    EXPECT_TRUE (switches.isBypassOn());
    EXPECT_TRUE (bypass.isVisible());
    EXPECT_EQ (bypass.getBounds(), rig.main->getLayout().bypassOverlay);

    // Power off hides the bypass overlay under the off overlay; power on shows it again.
    rig.gestures->click (rig.main->getMenuBar().getPowerButton());
    EXPECT_FALSE (switches.isPowerOn());
    EXPECT_TRUE (off.isVisible());
    EXPECT_FALSE (bypass.isVisible());

    // A click anywhere on the off overlay, even over the menu bar, switches power on.
    rig.gestures->click (*rig.main, rig.main->getMenuBar().getBounds().getCentre().toFloat());
    EXPECT_TRUE (switches.isPowerOn());
    EXPECT_FALSE (off.isVisible());
    EXPECT_TRUE (bypass.isVisible());
    EXPECT_TRUE (switches.isBypassOn());

    rig.gestures->click (bypass);
    EXPECT_FALSE (switches.isBypassOn());
    EXPECT_FALSE (bypass.isVisible());
}

TEST (MainComponent, MenuBarPageSwitchesFollowTheirRules)
{
    MainWindowRig rig;
    auto& bar = rig.main->getMenuBar();
    juce::Array<int> modes;
    rig.switches().onPageMode = [&] (int m) { modes.add (m); };

    rig.gestures->click (bar.getPerformButton());
    EXPECT_TRUE (bar.getPerformButton().getToggleState());
    EXPECT_FALSE (bar.getOrchestrateButton().getToggleState());
    rig.gestures->click (bar.getPerformButton());
    EXPECT_TRUE (bar.getPerformButton().getToggleState()) << "a second click leaves it on";
    EXPECT_FALSE (bar.getOrchestrateButton().getToggleState());
    rig.gestures->click (bar.getOrchestrateButton());
    EXPECT_TRUE (bar.getOrchestrateButton().getToggleState());
    EXPECT_FALSE (bar.getPerformButton().getToggleState());
    EXPECT_EQ (modes, juce::Array<int> ({ 1, 1, 0 }));

    // Settings opens and closes with its switch; the remote's power request moves the button.
    rig.gestures->click (bar.getSettingsButton());
    EXPECT_TRUE (rig.switches().isSettingsOpen());
    rig.gestures->click (bar.getSettingsButton());
    EXPECT_FALSE (rig.switches().isSettingsOpen());
    rig.switches().setPower (false);
    EXPECT_FALSE (bar.getPowerButton().getToggleState());
}

TEST (MainComponent, AnInputThatCannotOpenShowsTheDialogAndIsUnticked)
{
    MainWindowRig rig;
    auto& inputs = rig.main->getCore().getInputs();
    inputs.setDeviceNames ({ "Ghost Keyboard" });
    inputs.setSelected (0, true, true);
    EXPECT_EQ (rig.deviceDialogs, 1);
    EXPECT_FALSE (inputs.getItem (0).selected);
}
