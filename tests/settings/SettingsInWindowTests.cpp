/*
 * Drives the real main window through simulated clicks, keys, drags and wheel turns, then checks
 * the models, the engine, the browser remote and the saved settings file behind what was touched.
 * WindowRig builds each window over a freshly emptied data folder, so tests start from defaults or
 * from the settings text they pass in. The screenshot test checks the page, the remote set-up and
 * the loopback warning by pixel colours and reads the set-up's code back with zbar. The last test
 * answers the modal loopback warning from timers that run inside its own loop.
 */
#include "Gestures.h"
#include "TestSupport.h"
#include "app/MainComponent.h"
#include "looks/Palette.h"
#include "looks/QrReader.h"
#include "ports/NonePortKit.h"
#include "presets/GlobalSettingsStore.h"
#include "remote/RemoteTestSupport.h"
#include "settings/LoopbackWarningDialog.h"

#include <gtest/gtest.h>

using partivox::test::Gestures;
using Value = SettingsModel::Value;

namespace
{
/** The real main window with no ports, a remote on a free loopback port, no update check
    and a fresh data folder (with a settings file when one is given); its dialogs counted. */
struct WindowRig
{
    explicit WindowRig (const juce::String& globalSave = {})
    {
        // Cleared before building, and again in the destructor, so a settings file left by another
        // test or run cannot change what this window loads.
        PresetManager::getDataFolder().deleteRecursively();
        if (globalSave.isNotEmpty())
        {
            // The folder was just deleted, so its directory must exist again before the settings
            // text can be written.
            GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
            GlobalSettingsStore::getFile().replaceWithText (globalSave);
        }
        MainComponent::Options o;
        o.core.makePortKit = [] { return std::make_unique<NonePortKit>(); };
        o.core.remote = partivox::test::loopbackServerOptions();
        o.core.web = partivox::test::loopbackWebOptions();
        o.updateSite = juce::URL();
        main = std::make_unique<MainComponent> (o);
        // Counters replace both dialogs, so a test can check how many would have appeared without
        // ever blocking on one.
        main->showDeviceInUseDialog = [this] { ++deviceDialogs; };
        page().showLoopbackWarning = [this] { ++warnings; };
        // The window does not own the component; the destructor clears the content before
        // resetting main so the window never holds a destroyed component.
        window.setContentNonOwned (main.get(), true);
        gestures = std::make_unique<Gestures> (window);
        // Lets layout and any posted start-up messages run before focus is taken and the first
        // gesture is sent.
        partivox::test::pumpMessages (30);
        EXPECT_TRUE (gestures->focus (*main));
    }

    // The order matters: main saves its settings as it is destroyed, so deleting the folder last
    // also removes the file it just wrote.
    ~WindowRig()
    {
        window.clearContentComponent();
        main.reset();
        PresetManager::getDataFolder().deleteRecursively();
    }

    SettingsPage& page() { return main->getSettingsPage(); }
    SettingsModel& settings() { return main->getCore().getSettings(); }
    SwitchesModel& switches() { return main->getCore().getSwitches(); }
    void openSettings() { gestures->click (main->getMenuBar().getSettingsButton()); }

    juce::DocumentWindow window{"Partivox", Palette::background, 0};
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<Gestures> gestures;
    int deviceDialogs = 0, warnings = 0;
};
} // namespace

TEST (SettingsInWindow, OpensWithItsSwitchCoversTheWindowAndEscapeClosesIt)
{
    WindowRig rig;
    EXPECT_FALSE (rig.page().isVisible());
    rig.openSettings();
    ASSERT_TRUE (rig.switches().isSettingsOpen());
    EXPECT_TRUE (rig.page().isVisible());
    // The open page covers the whole main component, not just its panel.
    EXPECT_EQ (rig.page().getBounds(), rig.main->getLocalBounds());

    EXPECT_TRUE (rig.gestures->key (juce::KeyPress::escapeKey));
    EXPECT_FALSE (rig.switches().isSettingsOpen());
    EXPECT_FALSE (rig.main->getMenuBar().getSettingsButton().getToggleState());
    EXPECT_FALSE (rig.page().isVisible());
    EXPECT_TRUE (rig.switches().isPowerOn()) << "Escape only closed the page";

    // Its close button and a click beside the panel turn the switch off too.
    rig.openSettings();
    rig.gestures->click (rig.page().getCloseButton());
    EXPECT_FALSE (rig.switches().isSettingsOpen());
    rig.openSettings();
    // A point three pixels in from the bottom-left corner lies outside the centred panel.
    rig.gestures->click (rig.page(), {3.0f, (float) rig.page().getHeight() - 3.0f});
    EXPECT_FALSE (rig.switches().isSettingsOpen());
}

TEST (SettingsInWindow, TypedAnalysisTimeReachesTheEngineAndZoomResizesTheWindowAtOnce)
{
    WindowRig rig;
    rig.openSettings();
    auto& label = rig.page().getValueLabel (Value::waitTime);
    rig.gestures->click (label);
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (rig.gestures->focus (*editor));
    editor->selectAll();
    rig.gestures->type ("250");
    rig.gestures->key (juce::KeyPress::returnKey);
    partivox::test::pumpMessages (20); // Return reaches the label through a posted message
    // 250 is above the range and comes back as its maximum, 100, both in the label and in the
    // model.
    EXPECT_EQ (label.getText(), juce::String ("100"));
    EXPECT_EQ (rig.settings().getWaitTime(), 100.0f) << "the value the engine reads";

    auto& zoom = rig.page().getSlider (Value::zoom);
    const auto y = 0.5f * (float) zoom.getHeight();
    rig.gestures->press (zoom, {0.5f * (float) zoom.getWidth(), y});
    rig.gestures->drag (zoom, {2.0f * (float) zoom.getWidth(), y});
    // Still dragging: the window has followed already.
    const auto display = rig.main->getDisplayArea();
    // Dragging to twice the slider's width pins it at its maximum, whose factor is 0.06; with a
    // display 1000 pixels high the menu bar must be (int) (0.06 × 1000 × 1.37) = 82 pixels while
    // the mouse is still down.
    EXPECT_EQ (rig.main->getLayout().menuBar.getHeight(), (int) (0.06f * (float) display.getHeight() * 1.37f));
    rig.gestures->release (zoom, {2.0f * (float) zoom.getWidth(), y});
    EXPECT_NEAR (SettingsModel::zoomFactorFor (rig.settings().getZoom()), 0.06, 1e-12);
}

TEST (SettingsInWindow, AStoredZoomAndLoopbackAreShownWithoutAWarning)
{
    // Zoom="0.03" is a stored factor, which the page shows as the slider's 1.0.
    WindowRig rig (
        R"(<GlobalSaveTree><LoopBackState State="1"/><ZoomSettings Zoom="0.03" WindowSizeX="0.7" WindowSizeY="0.7"/></GlobalSaveTree>)");
    EXPECT_DOUBLE_EQ (rig.page().getSlider (Value::zoom).getValue(), 1.0);
    EXPECT_EQ (rig.page().getValueLabel (Value::zoom).getText(), juce::String ("1"));
    EXPECT_TRUE (rig.page().getLoopbackRow().isTicked());
    EXPECT_TRUE (rig.main->getCore().getEngine().isLoopbackEnabled());
    // Gives a warning posted at start time to appear before the modal components are counted.
    partivox::test::pumpMessages (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no warning at start";
}

TEST (SettingsInWindow, TheBrowserRemoteRowSwitchesTheProgramsRemoteAndTheSettingsFileKeepsIt)
{
    juce::String saved;
    {
        WindowRig rig;
        auto& remote = rig.main->getCore().getWebRemote();
        ASSERT_TRUE (remote.isRunning());
        // Bound to the loopback address and kept off the default port, so a running copy of the
        // program and the tests do not collide.
        EXPECT_EQ (remote.getServer()->getOptions().bindAddress, juce::String ("127.0.0.1")) << "the rig stays off the network";
        EXPECT_NE (remote.getPort(), WebRemoteServer::defaultPort);

        rig.openSettings();
        auto& row = rig.page().getBrowserRemoteRow();
        ASSERT_TRUE (row.isVisible());
        EXPECT_TRUE (row.isTicked());
        rig.gestures->click (rig.page().getRemoteSetupLink());
        // One line per address: the machine's own (for the tablet) and the browser remote's.
        auto urls = rig.page().getRemoteSetupOverlay().getAddressList().getBrowserUrls();
        // Empty entries are dropped before counting, so only real browser addresses are checked.
        urls.removeEmptyStrings();
        ASSERT_EQ (urls.size(), 1);
        EXPECT_EQ (urls[0], remote.getAddressesToOpen().at (0).url);
        // The address to open carries the remote's key at its end.
        EXPECT_TRUE (urls[0].endsWith (juce::String (remote.getKey().getText())));
        // Hidden so the next click reaches the row and not the overlay above it.
        rig.page().getRemoteSetupOverlay().setVisible (false);

        // The click lands near the row's left end, on its box.
        rig.gestures->click (row, {0.1f * (float) row.getWidth(), 0.5f * (float) row.getHeight()});
        EXPECT_FALSE (remote.isEnabled());
        EXPECT_FALSE (remote.isRunning());
        EXPECT_FALSE (row.isTicked());

        // The program saves its settings as it ends.
        rig.window.clearContentComponent();
        rig.main.reset();
        saved = GlobalSettingsStore::getFile().loadFileAsString();
    }
    // Kept off in the settings file: the next start leaves it off and the row unticked.
    ASSERT_TRUE (saved.contains ("<WebRemote"));
    // A second rig starts from exactly the text the first one saved.
    WindowRig again (saved);
    EXPECT_FALSE (again.main->getCore().getWebRemote().isRunning());
    again.openSettings();
    auto& row = again.page().getBrowserRemoteRow();
    EXPECT_FALSE (row.isTicked());
    again.gestures->click (row, {0.1f * (float) row.getWidth(), 0.5f * (float) row.getHeight()});
    EXPECT_TRUE (again.main->getCore().getWebRemote().isRunning());
    EXPECT_TRUE (row.isTicked());
}

TEST (SettingsInWindow, AnInputThatCannotBeOpenedShowsOneDialogAndIsUnticked)
{
    WindowRig rig;
    auto& inputs = rig.main->getCore().getInputs();
    // Names of devices that do not exist, so opening the first one fails.
    inputs.setDeviceNames ({"Ghost Keyboard", "Ghost Pad"});
    rig.openSettings();
    auto& list = rig.page().getInputList();
    ASSERT_EQ (list.getNumRows(), 2);
    rig.gestures->click (list.getRow (0));
    // One failed open shows exactly one dialog, and the model, the row and the engine all end up
    // unticked or closed.
    EXPECT_EQ (rig.deviceDialogs, 1);
    EXPECT_FALSE (inputs.getItem (0).selected);
    EXPECT_FALSE (list.getRow (0).isTicked());
    EXPECT_FALSE (rig.main->getCore().getEngine().isInputOpen ("Ghost Keyboard"));
}

namespace
{
// Counts the pixels in area whose red, green and blue differences from colour add up to less than
// 12; channel differences of 5, 4 and 2 (sum 11) count, 6, 4 and 2 (sum 12) do not.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) +
                             std::abs (p.getBlue() - colour.getBlue()) <
                         12
                     ? 1
                     : 0;
        }
    return n;
}
} // namespace

// The settings page, the loopback warning and the remote set-up as a person meets them;
// `make screenshots` keeps them, and the manual shows them.
TEST (SettingsScreenshots, PageWarningAndRemoteSetUp)
{
    WindowRig rig;
    // A fixed size keeps the screenshots alike from run to run.
    rig.main->setSize (1200, 760);
    auto& inputs = rig.main->getCore().getInputs();
    inputs.setDeviceNames ({"Digital Piano MIDI 1", "USB Keyboard", "qsynth:midi_out", "Sequencer:out_1"});
    inputs.setSelected (1, true, false);
    rig.settings().set (Value::noteTiming, 0.2);
    rig.settings().set (Value::noteVelo, 0.35);
    rig.settings().setLoopbackOn (true);
    rig.openSettings();
    partivox::test::pumpMessages (20);

    // Includes child components at scale 1, so pixel positions match component bounds.
    const auto snapshot = [&rig] { return rig.main->createComponentSnapshot (rig.main->getLocalBounds(), true, 1.0f); };
    const auto page = snapshot();
    const auto panel = rig.page().getPanelBounds();
    // At least a third of the panel must be drawn in the panel colour.
    EXPECT_GT (countNear (page, panel, Palette::panel), panel.getWidth() * panel.getHeight() / 3);
    EXPECT_GT (countNear (page, rig.page().getLoopbackRow().getBounds(), Palette::low), 20) << "the ticked box";
    partivox::test::saveScreenshotIfAsked (page, "settings-page.png");

    auto& overlay = rig.page().getRemoteSetupOverlay();
    // Fixed addresses make the set-up's list the same on every machine.
    overlay.getAddressList().findAddresses = []
    {
        return juce::Array<juce::IPAddress>{juce::IPAddress ("127.0.0.1"), juce::IPAddress ("192.168.1.20"),
                                            juce::IPAddress ("10.0.0.7")};
    };
    rig.gestures->click (rig.page().getRemoteSetupLink());
    const auto remote = snapshot();
    // With the overlay shown, the corner outside the panel is darker than on the bare page.
    EXPECT_LT (remote.getPixelAt (3, 3).getBrightness(), page.getPixelAt (3, 3).getBrightness()) << "the page is dimmed";
    partivox::test::saveScreenshotIfAsked (remote, "remote-setup.png");
    // The browser remote's entry comes first; a reader gets its address with the key back.
    const auto& list = overlay.getAddressList();
    ASSERT_TRUE (list.showsBrowserEntries());
    juce::String problem;
    // The code drawn in the list's bounds must decode to the browser remote's first address to
    // open; problem receives zbar's error text when it fails.
    EXPECT_EQ (partivox::test::readWithZbar (remote.getClippedImage (list.getBounds()), problem),
               rig.main->getCore().getWebRemote().getAddressesToOpen().at (0).url)
        << problem;
    overlay.setVisible (false);

    // Built directly instead of shown, so resized is called by hand to lay out the button before
    // the snapshot.
    LoopbackWarningDialog dialog;
    dialog.resized();
    const auto warning = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    const auto button = dialog.getButtonArea (0).toNearestInt();
    EXPECT_EQ (dialog.getWidth(), 380);
    EXPECT_EQ (dialog.getHeight(), 180);
    EXPECT_GT (countNear (warning, button, Palette::accent), button.getWidth() * button.getHeight() / 2);
    EXPECT_TRUE (dialog.getLocalBounds().contains (button));
    // Counts bright pixels above the button, where the heading and text are drawn.
    int text = 0;
    for (int y = 0; y < button.getY(); ++y)
        for (int x = 0; x < dialog.getWidth(); ++x)
            text += warning.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (text, 500) << "the heading and the text are drawn";
    partivox::test::saveScreenshotIfAsked (warning, "loopback-warning.png");
}

TEST (LoopbackWarningDialog, ReturnClosesTheRealDialog)
{
    // The dialog runs its own modal loop: timers inside it find the window and answer.
    bool answered = false;
    const auto started = juce::Time::getMillisecondCounter();
    // The lambda captures itself by reference so it can schedule itself again every 20 ms until
    // the dialog shows.
    std::function<void()> answer = [&]
    {
        for (int w = 0; w < juce::TopLevelWindow::getNumTopLevelWindows(); ++w)
            if (auto* top = juce::TopLevelWindow::getTopLevelWindow (w);
                top != nullptr && top->getName() == LoopbackWarningDialog::title)
                if (top->isShowing() && !answered)
                {
                    Gestures keys (*top);
                    keys.key (juce::KeyPress::returnKey);
                    answered = true;
                    return;
                }
        // After five seconds every modal component is cancelled, so show returns and the test
        // fails instead of hanging.
        if (juce::Time::getMillisecondCounter() - started > 5000)
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        else
            juce::Timer::callAfterDelay (20, answer);
    };
    juce::Timer::callAfterDelay (20, answer);
    // Blocks in the dialog's modal loop until Return, or the cancel, closes it.
    LoopbackWarningDialog::show (nullptr);
    EXPECT_TRUE (answered) << "the dialog never showed";
    // Lets the closed dialog finish going away before checking that no top-level window still has
    // its title.
    partivox::test::pumpMessages (20);
    for (int w = 0; w < juce::TopLevelWindow::getNumTopLevelWindows(); ++w)
        EXPECT_NE (juce::TopLevelWindow::getTopLevelWindow (w)->getName(), juce::String (LoopbackWarningDialog::title));
}
