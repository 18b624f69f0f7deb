#pragma once

#include "looks/AppStoreButtonLAF.h"
#include "looks/GeneralComboboxLAF.h"
#include "looks/MatrixComboBoxLAF.h"
#include "looks/MenuSwitchLAF.h"
#include "looks/MatrixSliderLAF.h"
#include "looks/PluginLabelEditorLAF.h"
#include "looks/PluginLabelLAF.h"
#include "looks/PopupLAF.h"
#include "looks/PowerButtonLAF.h"
#include "looks/PresetComboboxLAF.h"
#include "looks/QLPComboboxLAF.h"
#include "looks/RowEnableButtonLAF.h"
#include "looks/SettingsSliderLAF.h"
#include "looks/StepSliderLAF.h"
#include "looks/SwitchButtonLAF.h"
#include "looks/TextButtonLAF.h"
#include "looks/TextEditorLAF.h"
#include "looks/ToggleButtonLAF.h"
#include "looks/VelViaCCLabelLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A sheet that shows one widget in each of the program's looks, labelled with the look's
    name, and every embedded image along the bottom: a picture to check the theme by eye. */
class LookGallery : public juce::Component
{
public:
    LookGallery();
    ~LookGallery() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Draws a short menu the way a pop-up menu with the given look draws it. */
    class PopupPreview : public juce::Component
    {
    public:
        explicit PopupPreview (PopupLAF&);
        void paint (juce::Graphics&) override;

    private:
        PopupLAF& laf;
    };

    /** Every embedded image, each fitted into a box of its own. */
    class ImageStrip : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    void addCell (const juce::String& name, juce::Component& widget, int width, int height);

    // The looks come first so they outlive the widgets that use them.
    PowerButtonLAF powerLAF;
    ImageSwitchLAF bypassLAF { "Bypass", EmbeddedImages::Id::iconBypassOn, EmbeddedImages::Id::iconBypassOff };
    ImageSwitchLAF settingsLAF { "Settings", EmbeddedImages::Id::iconSettings, EmbeddedImages::Id::iconSettings };
    PageSwitchLAF performLAF { "Perform", 0.08f };
    PageSwitchLAF orchestrateLAF { "Orchestrate", 0.06f };
    AppStoreButtonLAF appStoreLAF;
    TextButtonLAF textButtonLAF;
    SwitchButtonLAF switchButtonLAF;
    ToggleButtonLAF toggleButtonLAF;
    RowEnableButtonLAF rowEnableLAF;
    PresetComboboxLAF presetLAF;
    GeneralComboboxLAF generalLAF;
    QLPComboboxLAF qlpLAF;
    MatrixComboBoxLAF matrixComboLAF;
    PluginLabelLAF pluginLabelLAF;
    VelViaCCLabelLAF velViaCCLAF;
    PluginLabelEditorLAF pluginEditorLAF;
    TextEditorLAF textEditorLAF;
    SettingsSliderLAF settingsSliderLAF;
    StepSliderLAF stepSliderLAF;
    MatrixSliderLAF matrixSliderLAF;
    PopupLAF popupLAF;

    juce::ToggleButton power, bypass, settings, perform, orchestrate, appStore, textButton, switchButton, toggle, rowEnable;
    juce::ComboBox presetBox, generalBox, qlpBox, matrixBox;
    juce::Label pluginLabel, velViaCCLabel;
    juce::TextEditor pluginEditor, settingsEditor;
    juce::Slider settingsSlider { "Zoom" }, stepSlider, matrixSlider;
    PopupPreview popupPreview { popupLAF };
    ImageStrip imageStrip;

    struct Cell
    {
        juce::Component* widget;
        int width, height;
    };
    std::vector<Cell> cells;
    juce::OwnedArray<juce::Label> captions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookGallery)
};
