#pragma once

#include "looks/SettingsSliderLAF.h"
#include "looks/TextEditorLAF.h"
#include "settings/BrowserRemoteLink.h"
#include "settings/CheckRow.h"
#include "settings/CloseIconButton.h"
#include "settings/InputList.h"
#include "settings/RemoteSetupOverlay.h"
#include "settings/SettingsModel.h"
#include "settings/TextLink.h"

#include <array>

/** The settings page, laid over the whole window while the menu bar's "Settings" switch is
    on: on a panel in its middle, the MIDI input list with the loopback switch, the four
    humanizer amounts, the poly analysis and memory times and the matrix zoom (each a slider
    with a value label that also takes typed values), the browser remote's switch, links to the manual, the remote set-up
    and the maker's site, and a close button.

    A view over the settings values and the input list: it shows them when they change,
    wherever the change came from (the global settings, the program itself), and its gestures
    change them. The page closes (onCloseRequest) on its close button or on a mouse release
    outside the panel; Escape is the window's. Message thread. */
class SettingsPage : public juce::Component, private SettingsModel::Listener
{
public:
    /** referenceHeight is the main window's minimum height: the panel is sized from it, so
        it looks the same in every window. */
    SettingsPage (SettingsModel& settings, InputDeviceListModel& inputs, int referenceHeight);
    ~SettingsPage() override;

    /** The page asks to be closed. */
    std::function<void()> onCloseRequest;
    /** Shows the loopback warning; by default the dialog, opened after the click's handling. */
    std::function<void()> showLoopbackWarning;
    /** Opens a file in the system's application for it (the manual); replaceable for tests. */
    std::function<void (const juce::File&)> openFile;
    /** Opens a web address in the system's browser; replaceable for tests. */
    std::function<void (const juce::URL&)> openUrl;

    /** Connects the browser remote: its switch gets a row in the "General" part, and the
        remote set-up shows its addresses to open. Without it the row stays hidden. */
    void setBrowserRemote (BrowserRemoteLink link);

    /** Where the panel, the input list and the loopback switch lie in a page of the given
        size (the same for every page of that size: tests that drive the real window from
        outside find them here). */
    struct Layout
    {
        juce::Rectangle<int> panel, inputList, loopbackRow;
    };
    static Layout layoutFor (juce::Rectangle<int> pageBounds, int referenceHeight);

    /** "Partivox <version> Help". */
    static juce::String helpLinkText();
    /** The value as its label shows it: the shortest decimal text at the slider's step. */
    static juce::String valueText (SettingsModel::Value, double value);
    /** The line shown under the loopback switch after the program switched it off. */
    juce::String getLoopbackNoticeText() const { return settings.getLoopbackNotice(); }

    juce::Slider& getSlider (SettingsModel::Value v) { return sliders[(size_t) v]; }
    juce::Label& getValueLabel (SettingsModel::Value v) { return valueLabels[(size_t) v]; }
    InputList& getInputList() noexcept { return inputList; }
    CheckRow& getLoopbackRow() noexcept { return loopbackRow; }
    CheckRow& getBrowserRemoteRow() noexcept { return browserRemoteRow; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::Button& getHelpLink() noexcept { return helpLink; }
    juce::Button& getRemoteSetupLink() noexcept { return remoteLink; }
    juce::Button& getWebsiteLink() noexcept { return siteLink; }
    RemoteSetupOverlay& getRemoteSetupOverlay() noexcept { return remoteOverlay; }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
    /** Where the page keeps the manual it refreshed when it was made. */
    const juce::File& getManualFile() const noexcept { return manual; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;

private:
    void settingChanged (SettingsModel::Value) override;
    void loopbackChanged() override;
    void showValue (SettingsModel::Value);
    void clickLoopback();
    void clickBrowserRemote();
    void openBrowserRemotePage();
    void requestClose();

    juce::Rectangle<float> sliderArea (int index) const;
    juce::Rectangle<float> valueLabelArea (int index) const;
    juce::Rectangle<float> noticeArea() const;

    SettingsModel& settings;
    const int referenceHeight;

    InputList inputList;
    CheckRow loopbackRow{"Activate Loopback Input", 0.35f};
    CheckRow browserRemoteRow{"Browser Remote", 0.35f};
    BrowserRemoteLink browserRemote;
    SettingsSliderLAF sliderLook;
    TextEditorLAF editorLook;
    std::array<juce::Slider, SettingsModel::numValues> sliders;
    std::array<juce::Label, SettingsModel::numValues> valueLabels;
    CloseIconButton closeButton;
    TextLink helpLink{helpLinkText()}, remoteLink{"Remote Setup"}, siteLink{"Website"};
    juce::File manual;
    juce::Rectangle<int> panelBounds;
    RemoteSetupOverlay remoteOverlay{panelBounds};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPage)
};
