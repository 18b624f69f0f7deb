/*
 * Runs the main component in a real window and checks its pixels. The component uses a stub port
 * kit, loopback remotes and a local update site that always answers with a version page, so the
 * update notice shows. Snapshots are taken in the plain, bypassed and powered-off states, and
 * palette colours are counted inside the layout's areas. A second test lays out the device-in-use
 * dialog without any window and checks its button and text the same way.
 */
#include "TestSupport.h"
#include "app/MainComponent.h"
#include "looks/Palette.h"
#include "ports/NonePortKit.h"
#include "remote/RemoteTestSupport.h"
#include "settings/DeviceInUseDialog.h"
#include "update/CannedWebServer.h"

#include <gtest/gtest.h>

namespace
{
// Counts pixels exactly equal to the colour, so blended edge pixels do not count. An empty area
// gives 0.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;
    return n;
}
} // namespace

// The main window as a person meets it: its menu bar, the two overlays and the update
// notice, at the size the window has at the first start on a 1440 x 1000 display.
TEST (MainWindowScreenshots, MenuBarOverlaysAndUpdateNotice)
{
    PresetManager::getDataFolder().deleteRecursively();
    partivox::test::CannedServer site (200, "<h1>1.0.2</h1>");

    MainComponent::Options options;
    options.core.makePortKit = [] { return std::make_unique<NonePortKit>(); };
    options.core.remote = partivox::test::loopbackServerOptions();
    options.core.web = partivox::test::loopbackWebOptions();
    options.updateSite = site.site();
    MainComponent main (options);
    juce::DocumentWindow window ("Partivox", Palette::background, 0);
    window.setContentNonOwned (&main, true);
    main.setSize (1200, 760);
    // Waits at most 500 rounds of 10 ms, about 5 s, for the check to finish. The extra 20 ms lets
    // the notice repaint before the snapshots.
    for (int i = 0; i < 500 && ! main.getUpdateChecker().hasFinished(); ++i)
        partivox::test::pumpMessages (10);
    partivox::test::pumpMessages (20);
    // Fatal, because the accent count in the menu bar relies on the notice being shown.
    ASSERT_FALSE (main.getUpdateChecker().isUpToDate());

    // Snapshots the whole component at scale 1 with its children, so overlays are included.
    const auto snapshot = [&main] { return main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f); };

    const auto plain = snapshot();
    const auto& layout = main.getLayout();
    EXPECT_GT (countPixels (plain, layout.menuBar, Palette::accent), 200) << "lit switches and the update notice";
    EXPECT_GT (countPixels (plain, layout.presetBand, Palette::bar), 1000);
    EXPECT_GT (countPixels (plain, layout.keyboardBand, Palette::bar), 1000);
    partivox::test::saveScreenshotIfAsked (plain, "main-window.png");

    auto& switches = main.getCore().getSwitches();
    switches.setBypass (true);
    const auto bypassed = snapshot();
    const auto word = StateOverlay::textColour();
    EXPECT_GT (countPixels (bypassed, layout.bypassOverlay, word), 100) << "\"Bypass\" over the matrix area";
    EXPECT_EQ (bypassed.getPixelAt (5, 5), plain.getPixelAt (5, 5)) << "the menu bar is not dimmed";
    partivox::test::saveScreenshotIfAsked (bypassed, "main-bypass.png");

    switches.setPower (false);
    const auto off = snapshot();
    EXPECT_GT (countPixels (off, main.getLocalBounds(), word), 100) << "\"Off\" over everything";
    EXPECT_NE (off.getPixelAt (5, 5), plain.getPixelAt (5, 5)) << "the menu bar is dimmed too";
    partivox::test::saveScreenshotIfAsked (off, "main-off.png");

    // Power is restored before bypass is cleared, so the perform page is captured with neither
    // overlay.
    switches.setPower (true);
    switches.setBypass (false);
    switches.selectPage (SwitchesModel::Page::perform);
    partivox::test::saveScreenshotIfAsked (snapshot(), "main-perform-page.png");

    // The content is not owned by the window, so it is detached here and the window never deletes
    // the component.
    window.clearContentComponent();
    PresetManager::getDataFolder().deleteRecursively();
}

TEST (MainWindowScreenshots, DeviceInUseDialog)
{
    DeviceInUseDialog dialog;
    dialog.resized();
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds(), true, 1.0f);
    // The button sits centred in the bottom 40 %, outlined in white; the text above it.
    const auto button = dialog.getButtonArea (0);
    EXPECT_NEAR (button.getCentreX(), 175.0f, 1.0f);
    EXPECT_NEAR (button.getCentreY(), 120.0f, 1.0f);
    EXPECT_GT (countPixels (image, button.toNearestInt(), Palette::control), 500);
    EXPECT_GT (countPixels (image, { 0, 0, 350, 80 }, Palette::background), 1000);
    // Text is counted as any pixel brighter than 0.5 in the top 80 rows above the button.
    int text = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 350; ++x)
            text += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (text, 300) << "the message is drawn";
    partivox::test::saveScreenshotIfAsked (image, "device-in-use-dialog.png");
}
