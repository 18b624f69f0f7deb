#include "Gestures.h"
#include "TestSupport.h"
#include "looks/QrReader.h"
#include "presets/GlobalSettingsStore.h"
#include "settings/ManualFile.h"
#include "settings/SettingsPage.h"
#include "update/UpdateChecker.h"

#include "PartivoxVersion.h"

#include <gtest/gtest.h>

using partivox::test::Gestures;
using Value = SettingsModel::Value;

namespace
{
/** The settings page alone in a window, over models of its own, with its dialogs, files
    and links recorded instead of opened. */
struct SettingsPageRig
{
    SettingsPageRig()
    {
        page = std::make_unique<SettingsPage> (settings, inputs, 568);
        page->showLoopbackWarning = [this] { ++warnings; };
        page->onCloseRequest = [this] { ++closeRequests; };
        page->openFile = [this] (const juce::File& f) { openedFiles.push_back (f); };
        page->openUrl = [this] (const juce::URL& u) { openedUrls.push_back (u); };
        page->setSize (1200, 760);
        window.setContentNonOwned (page.get(), true);
        gestures = std::make_unique<Gestures> (window);
        partivox::test::pumpMessages (20);
    }

    ~SettingsPageRig() { window.clearContentComponent(); }

    /** Clicks a value label, types into its editor and presses Return. */
    void typeInto (Value v, const juce::String& text)
    {
        auto& label = page->getValueLabel (v);
        gestures->click (label);
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << "one click opens the value's editor";
        ASSERT_TRUE (gestures->focus (*editor));
        editor->selectAll();
        gestures->type (text);
        gestures->key (juce::KeyPress::returnKey);
        // The editor hands Return to the label through a posted message.
        partivox::test::pumpMessages (20);
    }

    /** A point on a slider at a fraction of its width. */
    static juce::Point<float> along (juce::Slider& s, float fraction)
    {
        return {fraction * (float) s.getWidth(), 0.5f * (float) s.getHeight()};
    }

    SettingsModel settings;
    InputDeviceListModel inputs;
    std::unique_ptr<SettingsPage> page;
    juce::DocumentWindow window{"Settings", juce::Colours::black, 0};
    std::unique_ptr<Gestures> gestures;
    int warnings = 0, closeRequests = 0;
    std::vector<juce::File> openedFiles;
    std::vector<juce::URL> openedUrls;
};
} // namespace

TEST (SettingsPage, TypedValuesAreKeptInRangeAndShownInTheirShortestText)
{
    SettingsPageRig rig;
    struct Case
    {
        Value value;
        const char* typed;
        double expected;
        const char* shown;
    };
    const Case cases[] = {
        {Value::waitTime, "250", 100.0, "100"}, // above the range: its maximum
        {Value::waitTime, "abc", 10.0, "10"},   // not a number reads as 0: the nearest value
        {Value::memoryResetTime, "-5", 100.0, "100"},
        {Value::noteTiming, "0.374", 0.37, "0.37"}, // on the slider's step
        {Value::ccValue, " 0.5 ", 0.5, "0.5"},
        {Value::zoom, "1.25", 1.25, "1.25"},
        {Value::memoryResetTime, "2500", 2500.0, "2500"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (SettingsModel::rangeOf (c.value).label) + " <- " + c.typed);
        rig.typeInto (c.value, c.typed);
        EXPECT_DOUBLE_EQ (rig.settings.get (c.value), c.expected);
        EXPECT_EQ (rig.page->getValueLabel (c.value).getText(), juce::String (c.shown));
        EXPECT_DOUBLE_EQ (rig.page->getSlider (c.value).getValue(), c.expected);
    }

    // Typing the value the model already has (after clamping) still shows the model's text.
    rig.typeInto (Value::waitTime, "100");
    rig.typeInto (Value::waitTime, "900");
    EXPECT_EQ (rig.page->getValueLabel (Value::waitTime).getText(), juce::String ("100"));
}

TEST (SettingsPage, SlidersFollowTheModelAndDoubleOrAltClickReturnToDefaults)
{
    SettingsPageRig rig;
    auto& g = *rig.gestures;

    // A change made elsewhere (the global settings, the remote) shows at once.
    rig.settings.set (Value::memoryResetTime, 5000);
    EXPECT_EQ (rig.page->getValueLabel (Value::memoryResetTime).getText(), juce::String ("5000"));
    EXPECT_DOUBLE_EQ (rig.page->getSlider (Value::memoryResetTime).getValue(), 5000.0);

    auto& memory = rig.page->getSlider (Value::memoryResetTime);
    g.doubleClick (memory, SettingsPageRig::along (memory, 0.8f));
    EXPECT_DOUBLE_EQ (rig.settings.getMemoryResetTime(), 1000.0);
    EXPECT_EQ (rig.page->getValueLabel (Value::memoryResetTime).getText(), juce::String ("1000"));

    auto& wait = rig.page->getSlider (Value::waitTime);
    g.click (wait, SettingsPageRig::along (wait, 0.9f));
    EXPECT_GT (rig.settings.getWaitTime(), 70.0f) << "a click moves the slider there";
    g.click (wait, SettingsPageRig::along (wait, 0.9f), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (rig.settings.getWaitTime(), 25.0);

    // The humanizer amounts have no default: a double-click just moves them.
    auto& timing = rig.page->getSlider (Value::noteTiming);
    g.doubleClick (timing, SettingsPageRig::along (timing, 0.9f));
    EXPECT_GT (rig.settings.getNoteTiming(), 0.7f);
}

TEST (SettingsPage, ZoomGoesToTheModelWhileDraggingAndAStoredFactorRestoresTheSlider)
{
    SettingsPageRig rig;
    auto& zoom = rig.page->getSlider (Value::zoom);
    int zoomChanges = 0;
    struct Counter : SettingsModel::Listener
    {
        int& n;
        explicit Counter (int& count) : n (count) {}
        void settingChanged (Value v) override { n += v == Value::zoom ? 1 : 0; }
    } counter (zoomChanges);
    rig.settings.addListener (&counter);

    rig.gestures->press (zoom, SettingsPageRig::along (zoom, 0.5f));
    rig.gestures->drag (zoom, SettingsPageRig::along (zoom, 0.8f));
    EXPECT_GE (zoomChanges, 2) << "the window follows the drag, not only its end";
    rig.gestures->drag (zoom, SettingsPageRig::along (zoom, 1.5f));
    rig.gestures->release (zoom, SettingsPageRig::along (zoom, 1.5f));
    EXPECT_DOUBLE_EQ (rig.settings.getZoom(), 2.5);
    EXPECT_NEAR (SettingsModel::zoomFactorFor (rig.settings.getZoom()), 0.06, 1e-12);
    EXPECT_EQ (rig.page->getValueLabel (Value::zoom).getText(), juce::String ("2.5"));
    rig.settings.removeListener (&counter);

    // The global settings store the factor; 0.03 reads back as the slider's 1.0.
    GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
    GlobalSettingsStore::getFile().replaceWithText (R"(<GlobalSaveTree><ZoomSettings Zoom="0.03"/></GlobalSaveTree>)");
    GlobalSettingsStore store (rig.settings, rig.inputs, {});
    store.load();
    EXPECT_DOUBLE_EQ (zoom.getValue(), 1.0);
    EXPECT_EQ (rig.page->getValueLabel (Value::zoom).getText(), juce::String ("1"));
    GlobalSettingsStore::getFile().deleteFile();
}

TEST (SettingsPage, LoopbackWarnsOncePerTickOnlyOnItsLeftPartAndNeverOnRestore)
{
    SettingsPageRig rig;
    auto& row = rig.page->getLoopbackRow();
    const auto at = [&row] (float fraction)
    { return juce::Point<float> (fraction * (float) row.getWidth(), 0.5f * (float) row.getHeight()); };
    bool engineState = false;
    int engineCalls = 0;
    rig.settings.onLoopbackChanged = [&] (bool on)
    {
        engineState = on;
        ++engineCalls;
    };

    // The right 65 % of the row does nothing.
    for (auto fraction : {0.36f, 0.6f, 0.99f})
    {
        SCOPED_TRACE (fraction);
        rig.gestures->click (row, at (fraction));
        EXPECT_FALSE (rig.settings.isLoopbackOn());
        EXPECT_EQ (rig.warnings, 0);
    }

    rig.gestures->click (row, at (0.03f));
    EXPECT_TRUE (rig.settings.isLoopbackOn());
    EXPECT_TRUE (row.isTicked());
    EXPECT_TRUE (engineState) << "the engine is told through the model";
    EXPECT_EQ (rig.warnings, 1);

    rig.gestures->click (row, at (0.3f));
    EXPECT_FALSE (rig.settings.isLoopbackOn());
    EXPECT_FALSE (engineState);
    EXPECT_EQ (rig.warnings, 1) << "unticking warns of nothing";

    rig.gestures->click (row, at (0.2f));
    EXPECT_EQ (rig.warnings, 2) << "every tick warns";
    EXPECT_EQ (engineCalls, 3);

    // The wheel over the loopback row is not the list's.
    const auto before = rig.page->getInputList().getScrollBar().getValue();
    rig.gestures->wheel (row, at (0.5f), -0.5f);
    EXPECT_EQ (rig.page->getInputList().getScrollBar().getValue(), before);

    // Restoring the saved state at start ticks the box without a warning.
    rig.gestures->click (row, at (0.1f));
    ASSERT_FALSE (rig.settings.isLoopbackOn());
    GlobalSettingsStore::getFile().getParentDirectory().createDirectory();
    GlobalSettingsStore::getFile().replaceWithText (R"(<GlobalSaveTree><LoopBackState State="1"/></GlobalSaveTree>)");
    GlobalSettingsStore store (rig.settings, rig.inputs, {});
    store.load();
    EXPECT_TRUE (row.isTicked());
    EXPECT_TRUE (engineState);
    EXPECT_EQ (rig.warnings, 2);
    GlobalSettingsStore::getFile().deleteFile();

    // When the program switched it off by itself, the page says why; ticking clears it.
    rig.settings.setLoopbackOn (false);
    rig.settings.setLoopbackNotice ("Switched off: feedback");
    EXPECT_FALSE (row.isTicked());
    EXPECT_EQ (rig.page->getLoopbackNoticeText(), juce::String ("Switched off: feedback"));
    rig.gestures->click (row, at (0.1f));
    EXPECT_TRUE (rig.page->getLoopbackNoticeText().isEmpty());
}

TEST (SettingsPage, ClosesOnItsButtonAndOnAReleaseOutsideThePanelOnly)
{
    SettingsPageRig rig;
    const auto panel = rig.page->getPanelBounds();
    EXPECT_EQ (panel.getHeight(), 511) << "0.9 of the window's minimum height";
    EXPECT_LE (panel.getCentre().getDistanceFrom (rig.page->getLocalBounds().getCentre()), 1) << "centred";

    rig.gestures->click (*rig.page, panel.getTopLeft().toFloat() + juce::Point<float> (60.0f, 60.0f));
    rig.gestures->click (*rig.page, panel.getCentre().toFloat());
    EXPECT_EQ (rig.closeRequests, 0) << "inside the panel";

    rig.gestures->click (*rig.page, {5.0f, 5.0f});
    EXPECT_EQ (rig.closeRequests, 1);
    rig.gestures->click (rig.page->getCloseButton());
    EXPECT_EQ (rig.closeRequests, 2);
}

TEST (SettingsPage, LinksOpenTheManualTheRemoteSetUpAndTheSite)
{
    SettingsPageRig rig;
    EXPECT_EQ (rig.page->getHelpLink().getButtonText(), juce::String ("Partivox ") + PartivoxVersion::text + " Help");

    rig.gestures->click (rig.page->getHelpLink());
    ASSERT_EQ (rig.openedFiles.size(), 1u);
    EXPECT_EQ (rig.openedFiles[0], ManualFile::location());
    EXPECT_EQ (rig.openedFiles[0].getSize(), (juce::int64) ManualFile::getEmbeddedSize()) << "the page wrote the manual";

    rig.gestures->click (rig.page->getWebsiteLink());
    ASSERT_EQ (rig.openedUrls.size(), 1u);
    EXPECT_EQ (rig.openedUrls[0].toString (false), juce::String (UpdateChecker::defaultSite));

    auto& overlay = rig.page->getRemoteSetupOverlay();
    auto& addresses = overlay.getAddressList();
    addresses.findAddresses = []
    {
        juce::Array<juce::IPAddress> list{juce::IPAddress ("127.0.0.1"), juce::IPAddress ("192.168.1.20")};
        for (int i = 1; i <= 7; ++i)
            list.add (juce::IPAddress ("10.0.0." + juce::String (i)));
        return list;
    };
    EXPECT_FALSE (overlay.isVisible());
    rig.gestures->click (rig.page->getRemoteSetupLink());
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (addresses.getLines().size(), 8);
    EXPECT_FALSE (addresses.getLines().contains ("127.0.0.1"));
    EXPECT_TRUE (addresses.getLines().contains ("192.168.1.20"));

    // Eight lines do not fit in five and a half: the wheel brings the last into view.
    ASSERT_GT ((float) addresses.getLines().size() * addresses.getLineHeight(), (float) addresses.getHeight());
    rig.gestures->wheel (addresses, addresses.getLocalBounds().getCentre().toFloat(), -1.0f);
    EXPECT_FLOAT_EQ (addresses.getScrollOffset(), 8.0f * addresses.getLineHeight() - (float) addresses.getHeight());
    rig.gestures->wheel (addresses, addresses.getLocalBounds().getCentre().toFloat(), 0.2f);
    EXPECT_LT (addresses.getScrollOffset(), 8.0f * addresses.getLineHeight() - (float) addresses.getHeight());

    // With no browser remote to open, the badge leads to the manual's chapter on the remotes.
    rig.gestures->click (overlay.getBadge());
    ASSERT_EQ (rig.openedFiles.size(), 2u);
    EXPECT_EQ (rig.openedFiles[1], ManualFile::location());
    EXPECT_EQ (rig.openedUrls.size(), 1u);

    // A release inside the panel keeps the overlay; outside it hides it (and the page stays).
    rig.gestures->click (overlay, rig.page->getPanelBounds().getCentre().toFloat());
    EXPECT_TRUE (overlay.isVisible());
    rig.gestures->click (overlay, {5.0f, 5.0f});
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (rig.closeRequests, 0);
}

TEST (SettingsPage, TheBrowserRemoteRowSwitchesItAndTheSetUpShowsItsAddressesAsReadableCodes)
{
    SettingsPageRig rig;
    EXPECT_FALSE (rig.page->getBrowserRemoteRow().isVisible()) << "no row without a remote";

    // A remote that refuses to switch on (its port is taken) must not show a tick.
    bool on = true, canStart = true;
    const std::vector<BrowserRemoteLink::Address> open{
        {"192.168.1.20", "http://192.168.1.20:45455/?key=0123456789abcdef0123456789abcdef"},
        {"10.0.0.7", "http://10.0.0.7:45455/?key=0123456789abcdef0123456789abcdef"}};
    BrowserRemoteLink link;
    link.isEnabled = [&] { return on; };
    link.setEnabled = [&] (bool b) { on = b && canStart; };
    link.addressesToOpen = [&] { return on ? open : std::vector<BrowserRemoteLink::Address>(); };
    rig.page->setBrowserRemote (link);

    auto& row = rig.page->getBrowserRemoteRow();
    ASSERT_TRUE (row.isVisible());
    EXPECT_TRUE (row.isTicked());
    EXPECT_TRUE (rig.page->getPanelBounds().contains (row.getBounds()));
    for (int i = 0; i < SettingsModel::numValues; ++i)
    {
        EXPECT_FALSE (row.getBounds().intersects (rig.page->getSlider ((Value) i).getBounds())) << i;
        EXPECT_FALSE (row.getBounds().intersects (rig.page->getValueLabel ((Value) i).getBounds())) << i;
    }
    EXPECT_LT (row.getBottom(), rig.page->getRemoteSetupLink().getY());

    const auto clickRow = [&] { rig.gestures->click (row, {0.1f * (float) row.getWidth(), 0.5f * (float) row.getHeight()}); };
    clickRow();
    EXPECT_FALSE (on);
    EXPECT_FALSE (row.isTicked());
    canStart = false;
    clickRow();
    EXPECT_FALSE (row.isTicked()) << "the row shows what the remote took";
    canStart = true;
    clickRow();
    EXPECT_TRUE (on);
    EXPECT_TRUE (row.isTicked());

    // The set-up lists each address with its address to open, whose code a reader reads back.
    auto& overlay = rig.page->getRemoteSetupOverlay();
    auto& addresses = overlay.getAddressList();
    addresses.findAddresses = [] { return juce::Array<juce::IPAddress>{juce::IPAddress ("192.168.1.20")}; };
    rig.gestures->click (rig.page->getRemoteSetupLink());
    ASSERT_TRUE (overlay.isVisible());
    ASSERT_EQ (addresses.getLines(), juce::StringArray ({"192.168.1.20", "10.0.0.7"}));
    EXPECT_EQ (addresses.getBrowserUrls(), juce::StringArray (open[0].url, open[1].url));
    EXPECT_TRUE (overlay.getLocalBounds().contains (addresses.getBounds()));
    EXPECT_LE (addresses.getBottom(), rig.page->getPanelBounds().getBottom());
    EXPECT_GE (addresses.getY(), overlay.getBadge().getBottom());

    // Only one entry fits: a reader finds exactly its code in the list's place.
    const auto codeInTheList = [&]
    {
        const auto shot = rig.page->createComponentSnapshot (rig.page->getLocalBounds(), true, 1.0f);
        juce::String problem;
        const auto read = partivox::test::readWithZbar (shot.getClippedImage (addresses.getBounds()), problem);
        EXPECT_TRUE (problem.isEmpty()) << problem;
        return read;
    };
    EXPECT_EQ (codeInTheList(), open[0].url);
    // The wheel brings the second entry, and its own code, into the list's place.
    rig.gestures->wheel (addresses, addresses.getLocalBounds().getCentre().toFloat(), -1.0f);
    EXPECT_FLOAT_EQ (addresses.getScrollOffset(), addresses.getLineHeight());
    EXPECT_EQ (codeInTheList(), open[1].url);

    // The badge opens the remote's page at the first address, with the key.
    rig.gestures->click (overlay.getBadge());
    ASSERT_EQ (rig.openedUrls.size(), 1u);
    EXPECT_EQ (rig.openedUrls[0].toString (true), open[0].url);
    EXPECT_TRUE (rig.openedFiles.empty());
}

TEST (InputList, RowsFollowTheDevicesKeepTicksByNameAndScroll)
{
    SettingsPageRig rig;
    auto& list = rig.page->getInputList();
    int applied = 0;
    rig.inputs.onSelectionChanged = [&] { ++applied; };

    juce::StringArray names;
    for (int i = 1; i <= 12; ++i)
        names.add ("Keyboard " + juce::String (i).paddedLeft ('0', 2));
    rig.inputs.setDeviceNames (names);
    ASSERT_EQ (list.getNumRows(), 12);
    EXPECT_FLOAT_EQ (list.getVisibleFraction(), 5.0f / 12.0f) << "a list 5 rows high";
    // Tests that drive the real window from outside find the rows where they are.
    EXPECT_EQ (list.getBounds(), SettingsPage::layoutFor (rig.page->getLocalBounds(), 568).inputList);
    EXPECT_EQ (rig.page->getLoopbackRow().getBounds(), SettingsPage::layoutFor (rig.page->getLocalBounds(), 568).loopbackRow);
    EXPECT_EQ (list.getRow (3).getBounds(), InputList::rowBoundsFor (list.getLocalBounds(), 3));

    // A click anywhere on a row ticks it, and the engine applies the selection.
    rig.gestures->click (list.getRow (1), {0.9f * (float) list.getRow (1).getWidth(), 5.0f});
    EXPECT_TRUE (rig.inputs.getItem (1).selected);
    EXPECT_TRUE (list.getRow (1).isTicked());
    EXPECT_EQ (applied, 1);

    // The last row is out of view until the scroll bar is dragged to its end.
    const auto inView = [&list] (int i) { return list.getLocalBounds().contains (list.getRow (i).getBounds()); };
    EXPECT_FALSE (inView (11));
    auto& bar = list.getScrollBar();
    rig.gestures->press (bar, {0.5f * (float) bar.getWidth(), 2.0f});
    rig.gestures->drag (bar, {0.5f * (float) bar.getWidth(), (float) bar.getHeight() + 20.0f});
    rig.gestures->release (bar, {0.5f * (float) bar.getWidth(), (float) bar.getHeight() + 20.0f});
    EXPECT_DOUBLE_EQ (bar.getValue(), 1.0);
    EXPECT_TRUE (inView (11));
    EXPECT_FALSE (inView (0));

    // The wheel over a row scrolls the list: towards the player shows later rows.
    rig.gestures->wheel (list.getRow (10), {10.0f, 5.0f}, 0.5f);
    EXPECT_DOUBLE_EQ (bar.getValue(), 0.5);
    rig.gestures->wheel (list.getRow (5), {10.0f, 5.0f}, 2.0f);
    EXPECT_TRUE (inView (0));

    // A new device: its row comes in its place, unticked; the ticked one keeps its tick.
    names.insert (0, "Another Pad");
    names.remove (names.indexOf ("Keyboard 05"));
    rig.inputs.setDeviceNames (names);
    ASSERT_EQ (list.getNumRows(), 12);
    EXPECT_EQ (list.getRow (0).getItemName(), juce::String ("Another Pad"));
    EXPECT_FALSE (list.getRow (0).isTicked());
    EXPECT_TRUE (list.getRow (2).isTicked());
    EXPECT_EQ (list.getRow (2).getItemName(), juce::String ("Keyboard 02"));

    // A device the engine could not open is unticked by the engine; its row follows.
    rig.inputs.setSelected (2, false, false);
    EXPECT_FALSE (list.getRow (2).isTicked());
}

TEST (ManualFile, IsWrittenWhenMissingOrOfAnotherSizeAndLeftAloneWhenItsSizeMatches)
{
    const auto file = juce::File::createTempFile (".pdf");
    const auto size = (juce::int64) ManualFile::getEmbeddedSize();
    ASSERT_GT (size, 10000) << "the built manual is embedded";
    ASSERT_EQ (juce::String (static_cast<const char*> (ManualFile::getEmbeddedData()), 5), juce::String ("%PDF-"));

    EXPECT_TRUE (ManualFile::refresh (file));
    EXPECT_EQ (file.getSize(), size);

    file.replaceWithText ("an older manual");
    EXPECT_TRUE (ManualFile::refresh (file));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, juce::MemoryBlock (ManualFile::getEmbeddedData(), ManualFile::getEmbeddedSize()));

    // A file of the same size is taken to be this manual and not written again.
    juce::MemoryBlock sameSize ((size_t) size, true);
    file.replaceWithData (sameSize.getData(), sameSize.getSize());
    const auto before = file.getLastModificationTime();
    EXPECT_TRUE (ManualFile::refresh (file));
    juce::MemoryBlock kept;
    ASSERT_TRUE (file.loadFileAsData (kept));
    EXPECT_EQ (kept, sameSize);
    EXPECT_EQ (file.getLastModificationTime(), before);
    file.deleteFile();
}
