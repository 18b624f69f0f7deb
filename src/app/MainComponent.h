#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainLayout.h"
#include "app/MainWindowCoverMask.h"
#include "app/PartivoxCore.h"
#include "app/StateOverlay.h"
#include "keyboard/OnScreenKeyboard.h"
#include "matrix/MatrixEditor.h"
#include "matrix/PluginContainer.h"
#include "matrix/PluginEditorHost.h"
#include "perform/PerformPage.h"
#include "presets/PresetMenu.h"
#include "settings/MenuBar.h"
#include "settings/SettingsPage.h"
#include "update/UpdateChecker.h"

#include <optional>

/** The window's content: owns the program's core and the views over it, lays them out in
    bands, paints the bands and their column headers, shows the "Bypass" and "Off" overlays
    and carries out the keyboard shortcuts. It holds no MIDI logic of its own.
    Message thread. */
class MainComponent : public juce::Component,
                      public juce::KeyListener,
                      private SwitchesModel::Listener,
                      private SettingsModel::Listener
{
public:
    /** What the window needs from outside; tests replace the parts they watch. */
    struct Options
    {
        PartivoxCore::Options core;
        /** Where the update check asks; empty: no check. */
        juce::URL updateSite = UpdateChecker::siteFromEnvironment();
    };

    /** The window's size limits. */
    static constexpr int minimumWidth = 960, minimumHeight = 568, maximumSize = 4000;

    MainComponent() : MainComponent (Options()) {}
    explicit MainComponent (Options options);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;

    /** Shows or hides the mask laid over everything while the quit question is open. */
    void setCoverMaskVisible (bool visible);
    bool isCoverMaskVisible() const { return coverMask.isVisible(); }

    /** Sizes the window from fractions of the main display's usable area; fractions that
        are not above 0 change nothing. */
    void setCurrentWindowSize (float fractionX, float fractionY);

    /** The dialog shown when a ticked input cannot be opened; replaceable for tests. */
    std::function<void()> showDeviceInUseDialog;
    /** Whether Tab is held down now (the framework's key state); replaceable for tests,
        whose synthetic key events do not reach it. */
    std::function<bool()> isTabKeyDown;

    PartivoxCore& getCore() noexcept { return core; }
    MenuBar& getMenuBar() noexcept { return menuBar; }
    PresetMenu& getPresetMenu() noexcept { return presetMenu; }
    PerformPage& getPerformPage() noexcept { return performPage; }
    MatrixEditor& getMatrixEditor() noexcept { return matrixEditor; }
    OnScreenKeyboard& getKeyboard() noexcept { return keyboard; }
    SettingsPage& getSettingsPage() noexcept { return settingsPage; }
    PluginEditorHost& getPluginEditorHost() noexcept { return editorHost; }
    UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }
    juce::Component& getBypassOverlay() noexcept { return bypassOverlay; }
    juce::Component& getOffOverlay() noexcept { return offOverlay; }
    const MainLayout& getLayout() const noexcept { return layout; }
    /** The usable area of the main display (the one the system marks as main, else the first). */
    juce::Rectangle<int> getDisplayArea() const { return displayArea; }

private:
    /** Where the column headers of the matrix's port column stand, in this component's
        coordinates; nothing while there is no matrix editor to anchor them. */
    struct ColumnAnchors
    {
        float portCentreX = 0.0f;
        int firstPluginSlotX = 0;
        int nameX = 0;
    };

    void switchesChanged() override;
    void settingChanged (SettingsModel::Value) override;
    void showPage();
    /** Empties the selected slot when its preset file exists; false when there was none. */
    bool clearSelectedSlotWithFile();
    void saveShortcut (bool saveAs);
    std::optional<ColumnAnchors> getColumnAnchors() const;
    /** The menu bar's status notice, from what the core cannot do now. */
    void showStatus();
    void wireMatrixAndKeyboard();
    void paintColumnHeaders (juce::Graphics&);
    static juce::Rectangle<int> findDisplayArea();

    PartivoxCore core;
    UpdateChecker updateChecker;
    MenuBar menuBar;
    PresetMenu presetMenu;
    PerformPage performPage;
    MatrixEditor matrixEditor;
    OnScreenKeyboard keyboard;
    SettingsPage settingsPage;
    BypassOverlay bypassOverlay;
    OffOverlay offOverlay;
    PluginContainer pluginContainer;
    PluginEditorHost editorHost;
    MainWindowCoverMask coverMask;

    juce::Rectangle<int> displayArea;
    MainLayout layout;
    bool limitsSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
