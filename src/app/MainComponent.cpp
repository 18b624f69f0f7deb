/*
 * Builds the main window's content on top of a PartivoxCore: each page and overlay is made from
 * the core's models, and callbacks in both directions tie them together. The switches model
 * decides what shows. Its power and bypass state drive the overlays through switchesChanged, and
 * its page and settings state go through resized, which feeds window, display, zoom and page into
 * MainLayout::compute and places every child from the result. Keyboard shortcuts act on the
 * switches, presets, matrix and editor host. The destructor clears the callbacks set on the core's
 * switches, engine, servers and port activity.
 */
#include "app/MainComponent.h"

#include "PartivoxVersion.h"
#include "keyboard/KeyboardRange.h"
#include "looks/Palette.h"
#include "matrix/MatrixGeometry.h"
#include "presets/PresetDialogs.h"
#include "settings/DeviceInUseDialog.h"

namespace
{
/** The browser remote as the settings page sees it: its switch and its addresses to open. */
BrowserRemoteLink browserRemoteLink (WebRemote& remote)
{
    BrowserRemoteLink link;
    link.isEnabled = [&remote] { return remote.isEnabled(); };
    link.setEnabled = [&remote] (bool on) { remote.setEnabled (on); };
    link.addressesToOpen = [&remote]
    {
        std::vector<BrowserRemoteLink::Address> addresses;
        for (const auto& a : remote.getAddressesToOpen())
            addresses.push_back ({a.address, a.url});
        return addresses;
    };
    return link;
}
} // namespace

// Members are built in declaration order, so core must be declared before the components that take
// references from it here.
MainComponent::MainComponent (Options options)
    : core (std::move (options.core)),
      updateChecker (options.updateSite, PartivoxVersion::text),
      menuBar (core.getSwitches(), updateChecker),
      presetMenu (core.getPresets()),
      performPage (core.getSlots()),
      matrixEditor (core.getMatrix(), core.getSettings(), PluginContext::program()),
      keyboard (core.getHeldNotes(), core.getMatrix()),
      settingsPage (core.getSettings(), core.getInputs(), minimumHeight),
      editorHost (core.getMatrix(), *this, pluginContainer)
{
    setName ("MainComponent");
    setSize (minimumWidth, minimumHeight);
    coverMask.setAlwaysOnTop (true);

    auto& switches = core.getSwitches();
    // Settings visibility is applied in resized, so toggling the switch only needs a new layout.
    switches.onSettings = [this] (bool) { resized(); };
    switches.onPageMode = [this] (int) { showPage(); };
    switches.addListener (this);
    core.getSettings().addListener (this);

    // Later children lie above earlier ones.
    addAndMakeVisible (menuBar);
    addAndMakeVisible (keyboard);
    addAndMakeVisible (matrixEditor);
    wireMatrixAndKeyboard();
    // Over the matrix area while "Perform" is on (showPage); the matrix footer stays reachable.
    addChildComponent (performPage);
    addAndMakeVisible (presetMenu);

    // The settings page lies over the pages and under the overlays; it shows while the
    // "Settings" switch is on, and asks that switch to close it.
    settingsPage.setAlwaysOnTop (true);
    settingsPage.onCloseRequest = [this] { core.getSwitches().setSettingsOpen (false); };
    settingsPage.setBrowserRemote (browserRemoteLink (core.getWebRemote()));
    addChildComponent (settingsPage);

    bypassOverlay.setAlwaysOnTop (true);
    bypassOverlay.onMouseUp = [this] (const juce::MouseEvent&) { core.getSwitches().setBypass (false); };
    addChildComponent (bypassOverlay);

    offOverlay.setAlwaysOnTop (true);
    offOverlay.onMouseUp = [this] (const juce::MouseEvent&) { core.getSwitches().setPower (true); };
    addChildComponent (offOverlay);

    pluginContainer.setAlwaysOnTop (true);
    addAndMakeVisible (pluginContainer);
    addChildComponent (coverMask);

    PresetDialogs::install (core.getPresets(), this);
    showDeviceInUseDialog = [this] { DeviceInUseDialog::show (this); };
    isTabKeyDown = [] { return juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::tabKey); };
    // The callback goes through the member and checks it for null, so clearing
    // showDeviceInUseDialog stops the dialog.
    core.getEngine().onInputOpenFailed = [this] {
        if (showDeviceInUseDialog != nullptr)
            showDeviceInUseDialog();
    };

    core.getServerWatch().onStateChanged = [this] { showStatus(); };
    core.getRemoteServer().onListeningChanged = [this] { showStatus(); };
    // Run once now so the notice matches the state at start, not only after the first change.
    showStatus();

    // Set before finishStart because setCurrentWindowSize, which the hooks passed there can reach,
    // scales by displayArea.
    displayArea = findDisplayArea();

    PartivoxCore::ViewHooks hooks;
    hooks.getWindowSize = [this] { return getBounds(); };
    hooks.setCurrentWindowSize = [this] (float x, float y) { setCurrentWindowSize (x, y); };
    core.finishStart (std::move (hooks));

    switches.selectPage (SwitchesModel::Page::orchestrate);
    // Called directly so the overlays match the starting power and bypass state without waiting
    // for a change notice.
    switchesChanged();

    addKeyListener (this);
    setWantsKeyboardFocus (true);

    if (! options.updateSite.isEmpty())
        updateChecker.start();
}

MainComponent::~MainComponent()
{
    removeKeyListener (this);
    auto& switches = core.getSwitches();
    switches.removeListener (this);
    core.getSettings().removeListener (this);
    // These callbacks capture this or its children, and the core's objects are still alive after
    // this body while the members are being destroyed, so the callbacks are cleared first.
    switches.onSettings = nullptr;
    switches.onPageMode = nullptr;
    core.getEngine().onInputOpenFailed = nullptr;
    core.getServerWatch().onStateChanged = nullptr;
    core.getRemoteServer().onListeningChanged = nullptr;
    core.getPortActivity().onActivity = nullptr;
    updateChecker.stop();
}

void MainComponent::showStatus()
{
    auto& notice = menuBar.getStatusNotice();
    // A missing server takes precedence: with both problems only the JACK notice shows, and with
    // neither the notice text is cleared.
    if (core.getServerWatch().isServerMissing())
        notice.setText ("No JACK server", "The JACK server has gone: nothing reaches the ports until it runs again. "
                                          "The program looks for it once a second and makes its ports again.");
    else if (! core.getRemoteServer().isListening())
        notice.setText ("Remote unavailable", "Another copy of the program has the tablet remote's port. "
                                              "This copy takes it over when that one quits.");
    else
        notice.setText ({});
}

void MainComponent::wireMatrixAndKeyboard()
{
    matrixEditor.connectPluginEditors (editorHost);

    // The poly range slider lies over the keyboard, so the keys' x positions are its own.
    auto& slider = matrixEditor.getPolyRangeSlider();
    keyboard.onKeyPositions = [&slider] (const juce::Array<juce::Point<float>>& centres) {
        juce::Array<float> xs;
        for (const auto& c : centres)
            xs.add (c.x);
        slider.setKeyCentres (xs);
    };
    slider.onRangeDragged = [this] (int start, int end) { keyboard.markRangeEnds (start, end); };
    slider.onRangeReleased = [this] { keyboard.clearRangeMarks(); };

    // Keys played with the mouse enter the engine as if from an input device, so they sound
    // and count as held keys.
    keyboard.onKeyMessage = [this] (const juce::MidiMessage& m) { core.getEngine().processIncomingMidiMessage (m); };

    auto& activity = core.getPortActivity();
    auto& lights = matrixEditor.getPortColumn();
    // The port lights read send counts on demand and reset them through rest, while the activity
    // side pushes activityStarted to them.
    lights.getSendCount = [&activity] (int portIndex) { return activity.getSendCount (portIndex); };
    lights.restActivity = [&activity] { activity.rest(); };
    activity.onActivity = [&lights] { lights.activityStarted(); };
}

juce::Rectangle<int> MainComponent::findDisplayArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // The primary display comes first, then the first one listed, and a fixed 1440 by 900 area if
    // none is known.
    if (auto* main = displays.getPrimaryDisplay())
        return main->userArea;
    if (! displays.displays.isEmpty())
        return displays.displays.getReference (0).userArea;
    return { 0, 0, 1440, 900 };
}

void MainComponent::setCurrentWindowSize (float fractionX, float fractionY)
{
    // Non-positive fractions leave the size alone; otherwise 0.5 and 0.6 on a 1440 by 900 area
    // give 720 by 540.
    if (fractionX <= 0.0f || fractionY <= 0.0f)
        return;
    setSize ((int) (fractionX * (float) displayArea.getWidth()), (int) (fractionY * (float) displayArea.getHeight()));
}

void MainComponent::switchesChanged()
{
    const auto& switches = core.getSwitches();
    const bool powerOn = switches.isPowerOn();
    // The off overlay covers everything; the bypass overlay lies under it and shows only
    // while power is on.
    offOverlay.setVisible (! powerOn);
    bypassOverlay.setVisible (switches.isBypassOn() && powerOn);
}

void MainComponent::settingChanged (SettingsModel::Value value)
{
    // The bands follow the matrix zoom.
    if (value == SettingsModel::Value::zoom)
        resized();
}

void MainComponent::showPage()
{
    // The perform page goes over the matrix area while "Perform" is on.
    performPage.setVisible (core.getSwitches().getPage() == SwitchesModel::Page::perform);
    // The layout depends on which page is on, so every page change lays out again.
    resized();
}

void MainComponent::setCoverMaskVisible (bool visible)
{
    coverMask.setVisible (visible);
    resized();
}

void MainComponent::resized()
{
    // Size limits are set once; until a ResizableWindow ancestor is found, every resize tries
    // again.
    if (! limitsSet)
    {
        if (getParentComponent() == nullptr)
        {
            // Not in the window yet: try again once it is.
            juce::Component::SafePointer<MainComponent> safe (this);
            // Retries every 10 ms while unparented; the SafePointer stops a retry from reaching a
            // deleted component.
            juce::Timer::callAfterDelay (10, [safe] {
                if (safe != nullptr)
                    safe->resized();
            });
            return;
        }
        if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        {
            // A window without a constrainer of its own gets the default one, so the
            // limits hold in every case.
            if (auto* constrainer = window->getConstrainer())
                constrainer->setSizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
            else
                window->setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
            limitsSet = true;
        }
    }

    // Shortcuts need the focus, but a text being typed into keeps it.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();

    const auto& switches = core.getSwitches();
    MainLayout::Inputs in;
    in.width = getWidth();
    in.height = getHeight();
    in.displayWidth = displayArea.getWidth();
    in.displayHeight = displayArea.getHeight();
    in.zoom = (float) SettingsModel::zoomFactorFor (core.getSettings().getZoom());
    in.orchestrateOn = switches.getPage() == SwitchesModel::Page::orchestrate;
    in.performOn = switches.getPage() == SwitchesModel::Page::perform;
    in.whiteKeyCount = KeyboardRange::whiteKeyCount;
    in.matrixGridWidth = MatrixGeometry::gridWidth (in.zoom, displayArea.getHeight());
    in.presetMenuPosition = presetMenu.getPosition();
    layout = MainLayout::compute (in);

    menuBar.setBounds (layout.menuBar);
    presetMenu.setBounds (layout.presetMenu);
    performPage.setBounds (layout.performPage);
    keyboard.setBounds (layout.keyboard);
    // The keyboard's horizontal extent in the matrix editor's coordinates: a keyboard from 100 to
    // 900 with the matrix at x 40 gives 60 to 860.
    const auto keyboardInMatrix = layout.keyboard.getHorizontalRange() - layout.matrix.getX();
    matrixEditor.setFrame (displayArea.getHeight(), layout.matrixFooterHeight, keyboardInMatrix);
    matrixEditor.setBounds (layout.matrix);
    settingsPage.setBounds (layout.whole);
    settingsPage.setVisible (switches.isSettingsOpen());
    pluginContainer.setBounds (layout.whole);
    // The editor overlay may not exist, and is sized only when it does.
    if (auto* overlay = editorHost.getOverlay())
        overlay->setBounds (layout.whole);
    coverMask.setBounds (layout.whole);
    bypassOverlay.setBounds (layout.bypassOverlay);
    offOverlay.setBounds (layout.whole);
    repaint();
}

std::optional<MainComponent::ColumnAnchors> MainComponent::getColumnAnchors() const
{
    // The port column's headers stand over the matrix editor's first row.
    const auto& row = matrixEditor.getPortColumn().getRow (0);
    // Converts each child's bounds into this component's coordinates, so the anchors line up with
    // the layout rectangles used in paint.
    const auto areaOf = [this] (const juce::Component& c) { return getLocalArea (&c, c.getLocalBounds()); };
    ColumnAnchors anchors;
    anchors.portCentreX = areaOf (row.getPortField()).toFloat().getCentreX();
    anchors.firstPluginSlotX = areaOf (row.getSlotView (0)).getX();
    anchors.nameX = areaOf (row.getNameLabel()).getX();
    return anchors;
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    g.setColour (Palette::bar);
    g.fillRect (layout.presetBand);
    g.fillRect (layout.keyboardBand);

    if (! layout.presetBand.isEmpty())
    {
        // A 2-pixel line in the background colour, one pixel above the band, separates the band
        // from what lies above it.
        const auto y = (float) layout.presetBand.getY() - 1.0f;
        g.setColour (Palette::background);
        g.drawLine ((float) layout.presetBand.getX(), y, (float) layout.presetBand.getRight(), y, 2.0f);
        paintColumnHeaders (g);
    }
}

void MainComponent::paintColumnHeaders (juce::Graphics& g)
{
    const auto band = layout.presetBand;
    const auto font = Fonts::bold (0.31f * (float) band.getHeight());
    // Example: a 60-pixel band gives boxes 18 high, starting 21 below the band's top, which
    // centres them vertically.
    const auto boxHeight = (int) (0.31f * (float) band.getHeight());
    const auto boxY = band.getY() + band.getHeight() / 2 - boxHeight / 2;
    const auto widthOf = [&font] (const juce::String& text) { return (int) std::ceil (font.getStringWidthFloat (text)); };

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.setFont (font);

    const auto presetWidth = widthOf ("PRESET");
    // Placed left of the preset menu so that the word ends 0.3 of its width before the menu.
    const auto presetX = (int) ((float) presetMenu.getX() - 1.3f * (float) presetWidth);
    g.drawText ("PRESET", presetX, boxY, presetWidth, boxHeight, juce::Justification::centredLeft, false);

    const auto anchors = getColumnAnchors();
    if (! anchors.has_value())
        return;

    const auto portWidth = widthOf ("PORT");
    g.drawText ("PORT", (int) (anchors->portCentreX - 0.5f * (float) portWidth), boxY, portWidth, boxHeight,
                juce::Justification::centred, false);

    const auto modsWidth = widthOf ("MODS");
    // Starts half a word width right of the first slot, rounded up: a width of 41 gives an offset
    // of 21.
    const auto modsX = anchors->firstPluginSlotX + modsWidth - modsWidth / 2;
    g.drawText ("MODS", modsX, boxY, modsWidth, boxHeight, juce::Justification::centred, false);

    // NAME sits at the name label's x unless that would come within 0.9 percent of the component
    // width of MODS, and its box reuses the MODS width.
    const auto nameX = juce::jmax (modsX + modsWidth + (int) (0.009f * (float) getWidth()), anchors->nameX);
    g.drawText ("NAME", nameX, boxY, modsWidth, boxHeight, juce::Justification::centred, false);
}

bool MainComponent::clearSelectedSlotWithFile()
{
    auto& slots = core.getSlots();
    for (int i = 0; i < slots.getNumSlots(); ++i)
    {
        auto& slot = slots.getSlot (i);
        // Only the first selected slot holding a preset is cleared and deselected; returning false
        // when no slot qualifies lets the Delete key pass on.
        if (slot.isSelected() && slot.hasPreset())
        {
            slot.setPresetFile ({});
            slot.setSelected (false);
            return true;
        }
    }
    return false;
}

void MainComponent::saveShortcut (bool saveAs)
{
    auto& presets = core.getPresets();
    const auto& path = presets.getCurrentPath();
    // Falls back to Save As when asked, when nothing has been saved yet, or when the file is gone
    // from disk.
    if (saveAs || path.isEmpty() || ! juce::File (path).existsAsFile())
        presets.saveAs();
    else
        presets.saveOverwrite();
}

bool MainComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto& switches = core.getSwitches();
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const bool isEscape = code == juce::KeyPress::escapeKey;

    // With power off only Escape is handled, which is how power comes back on from the keyboard.
    if (! switches.isPowerOn() && ! isEscape)
        return false;

    if (mods.isCommandDown())
    {
        auto& presets = core.getPresets();
        switch (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code))
        {
            case 'M': presets.revealPresetsFolder(); return true;
            case 'N': presets.setNew(); return true;
            case 'O': presets.loadPreset ({}); return true;
            case 'S': saveShortcut (mods.isShiftDown()); return true;
            default: return false;
        }
    }
    // Ctrl combinations not handled above are left to others, so Ctrl with a digit or B does
    // nothing here.
    if (mods.isCtrlDown())
        return false;

    if (code >= '1' && code <= '8')
    {
        // Digits 1 to 8 set that many active voices.
        core.getMatrix().setNumActiveVoices (code - '0');
        return true;
    }

    // Escape closes the topmost thing first: the settings page, then a plugin editor, and only
    // then does it toggle power.
    if (isEscape)
    {
        if (switches.isSettingsOpen())
        {
            switches.setSettingsOpen (false);
            return true;
        }
        if (editorHost.isEditorOpen())
        {
            editorHost.closeEditor();
            return true;
        }
        switches.setPower (! switches.isPowerOn());
        return true;
    }

    if (code == juce::KeyPress::deleteKey)
    {
        return switches.getPage() == SwitchesModel::Page::perform && clearSelectedSlotWithFile();
    }

    if (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) == 'B')
    {
        switches.setBypass (! switches.isBypassOn());
        return true;
    }
    return false;
}

bool MainComponent::keyStateChanged (bool, juce::Component*)
{
    auto& switches = core.getSwitches();
    // keyStateChanged is not told which key changed, so Tab is queried through isTabKeyDown, which
    // is checked for null first.
    if (! switches.isPowerOn() || isTabKeyDown == nullptr || ! isTabKeyDown())
        return false;
    switches.selectPage (switches.getPage() == SwitchesModel::Page::orchestrate ? SwitchesModel::Page::perform
                                                                                   : SwitchesModel::Page::orchestrate);
    return true;
}
