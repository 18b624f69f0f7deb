/*
 * Builds a sheet of sample widgets, each drawn with one of the program's looks and placed in a
 * grid cell under a caption naming that look, with a strip of every embedded image below the grid.
 * The constructor gives each widget a sample state and registers it through addCell, which pairs
 * it with a caption and a requested size. It then assigns the looks and sizes the component from
 * the cell count. paint and resized walk the cells in the same row-major order, so a cell's plate,
 * caption and widget share one rectangle.
 */
#include "app/LookGallery.h"

#include "looks/EmbeddedImages.h"
#include "looks/Palette.h"

namespace
{
// Five cells per row, each 190 by 140 pixels; the top 20 pixels of a cell hold its caption, and
// the image strip takes 70 pixels under the last row.
constexpr int columns = 5;
constexpr int cellWidth = 190;
constexpr int cellHeight = 140;
constexpr int captionHeight = 20;
constexpr int stripHeight = 70;
} // namespace

LookGallery::LookGallery() :
    matrixComboLAF ({ { 1, 2 }, { 3, 5 }, { 4, 5 } }, [] { return true; }, [] { return true; })
{
    // Sets toggle state without notification, so no listener fires while the sheet is being built.
    const auto on = [] (juce::ToggleButton& b, bool state) { b.setToggleState (state, juce::dontSendNotification); };

    powerLAF.setImage (EmbeddedImages::Id::iconPower);
    on (power, true);
    on (bypass, true);
    on (perform, true);
    on (orchestrate, false);
    textButton.setButtonText ("Mel");
    on (textButton, true);
    switchButton.setButtonText ("Note");
    on (switchButton, true);
    on (toggle, true);
    on (rowEnable, true);

    // The order of addCell calls is the grid's row-major order: with five columns, these ten
    // buttons fill the first two rows. The width and height are the widget's own size, centred in
    // its cell.
    addCell ("PowerButtonLAF", power, 36, 30);
    addCell ("ImageSwitchLAF (Bypass)", bypass, 110, 30);
    addCell ("ImageSwitchLAF (Settings)", settings, 110, 30);
    addCell ("PageSwitchLAF (Perform)", perform, 110, 30);
    addCell ("PageSwitchLAF (Orchestrate)", orchestrate, 130, 30);
    addCell ("AppStoreButtonLAF", appStore, 135, 40);
    addCell ("TextButtonLAF", textButton, 70, 28);
    addCell ("SwitchButtonLAF", switchButton, 70, 24);
    addCell ("ToggleButtonLAF", toggle, 20, 20);
    addCell ("RowEnableButtonLAF", rowEnable, 28, 28);

    generalBox.addItem ("Startup", 1);
    generalBox.setSelectedId (1, juce::dontSendNotification);
    qlpBox.addItem ("Slot", 1);
    qlpBox.setSelectedId (1, juce::dontSendNotification);
    // Item ids start at 1 because a JUCE ComboBox does not accept 0 as an item id.
    for (int id = 1; id <= 8; ++id)
        matrixBox.addItem (juce::String (id), id);
    matrixBox.setSelectedId (3, juce::dontSendNotification);
    addCell ("PresetComboboxLAF", presetBox, 170, 30);
    addCell ("GeneralComboboxLAF", generalBox, 170, 30);
    addCell ("QLPComboboxLAF (invisible)", qlpBox, 120, 30);
    addCell ("MatrixComboBoxLAF", matrixBox, 50, 24);

    pluginLabel.setText ("64", juce::dontSendNotification);
    pluginLabel.setFont (Fonts::regular (15.0f));
    velViaCCLabel.setText ("11", juce::dontSendNotification);
    pluginEditor.setText ("72");
    pluginEditor.setJustification (juce::Justification::centred);
    settingsEditor.setText ("120 ms");
    addCell ("PluginLabelLAF", pluginLabel, 60, 24);
    addCell ("VelViaCCLabelLAF", velViaCCLabel, 60, 24);
    addCell ("PluginLabelEditorLAF", pluginEditor, 60, 24);
    addCell ("TextEditorLAF", settingsEditor, 80, 24);

    const auto setUp = [] (juce::Slider& s, juce::Slider::SliderStyle style, double value)
    {
        s.setSliderStyle (style);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.setRange (0.0, 1.0);
        s.setValue (value, juce::dontSendNotification);
    };
    setUp (settingsSlider, juce::Slider::LinearHorizontal, 0.7);
    settingsSlider.setDoubleClickReturnValue (true, 0.5);
    setUp (stepSlider, juce::Slider::LinearVertical, 0.6);
    setUp (matrixSlider, juce::Slider::LinearVertical, 0.3);
    matrixSliderLAF.visibleFraction = 0.4f;
    addCell ("SettingsSliderLAF", settingsSlider, 170, 16);
    addCell ("StepSliderLAF", stepSlider, 20, 90);
    addCell ("MatrixSliderLAF", matrixSlider, 10, 110);
    // The popup preview gets no look through setLookAndFeel; it paints through the PopupLAF
    // reference it was built with.
    addCell ("PopupLAF", popupPreview, 170, 112);

    // Looks are assigned after every addCell call. Every widget listed here is also a cell, which
    // lets the destructor clear each look through cells alone.
    const std::pair<juce::Component*, juce::LookAndFeel*> looks[] = {
        { &power, &powerLAF },
        { &bypass, &bypassLAF },
        { &settings, &settingsLAF },
        { &perform, &performLAF },
        { &orchestrate, &orchestrateLAF },
        { &appStore, &appStoreLAF },
        { &textButton, &textButtonLAF },
        { &switchButton, &switchButtonLAF },
        { &toggle, &toggleButtonLAF },
        { &rowEnable, &rowEnableLAF },
        { &presetBox, &presetLAF },
        { &generalBox, &generalLAF },
        { &qlpBox, &qlpLAF },
        { &matrixBox, &matrixComboLAF },
        { &pluginLabel, &pluginLabelLAF },
        { &velViaCCLabel, &velViaCCLAF },
        { &pluginEditor, &pluginEditorLAF },
        { &settingsEditor, &textEditorLAF },
        { &settingsSlider, &settingsSliderLAF },
        { &stepSlider, &stepSliderLAF },
        { &matrixSlider, &matrixSliderLAF },
    };
    for (const auto& [widget, look] : looks)
        widget->setLookAndFeel (look);

    addAndMakeVisible (imageStrip);

    // Rounds the row count up: 22 cells give (22 + 4) / 5 = 5 rows, so the sheet is 950 by 5 * 140
    // + 70 = 770 pixels.
    const auto rows = ((int) cells.size() + columns - 1) / columns;
    setSize (columns * cellWidth, rows * cellHeight + stripHeight);
}

LookGallery::~LookGallery()
{
    // Each widget's look pointer is reset while all looks still exist, so no widget is left
    // pointing at a destroyed look during member destruction.
    for (const auto& cell : cells)
        cell.widget->setLookAndFeel (nullptr);
}

void LookGallery::addCell (const juce::String& name, juce::Component& widget, int width, int height)
{
    // The caption is added at the same index as the cell pushed below, so captions[i] always
    // belongs to cells[i].
    auto* caption = captions.add (std::make_unique<juce::Label> (name, name));
    caption->setFont (Fonts::regular (13.0f));
    caption->setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.8f));
    caption->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (caption);

    addAndMakeVisible (widget);
    cells.push_back ({ &widget, width, height });
}

void LookGallery::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    // A plate behind each widget, in the colour most of them sit on in the program.
    g.setColour (Palette::panel);
    // Each plate is the cell inset by 4 pixels with the caption strip trimmed off, which is
    // exactly the area resized() centres the widget in.
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto column = (int) i % columns;
        const auto row = (int) i / columns;
        g.fillRect (juce::Rectangle<int> (column * cellWidth, row * cellHeight, cellWidth, cellHeight)
                        .reduced (4)
                        .withTrimmedTop (captionHeight));
    }
}

void LookGallery::resized()
{
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto column = (int) i % columns;
        const auto row = (int) i / columns;
        // Cell i sits at column i % 5 and row i / 5; cell 7, for example, starts at (380, 140) and
        // is 182 by 132 pixels after the 4-pixel inset.
        auto area = juce::Rectangle<int> (column * cellWidth, row * cellHeight, cellWidth, cellHeight).reduced (4);
        captions[(int) i]->setBounds (area.removeFromTop (captionHeight));
        // What is left under the caption is 112 pixels high (140 - 8 - 20), so the popup preview's
        // requested height of 112 fills it exactly.
        cells[i].widget->setBounds (area.withSizeKeepingCentre (cells[i].width, cells[i].height));
    }
    // The strip spans the full width at the bottom, below the last row, because setSize added
    // stripHeight to the rows' height.
    imageStrip.setBounds (getLocalBounds().removeFromBottom (stripHeight));
}

//==============================================================================
LookGallery::PopupPreview::PopupPreview (PopupLAF& look) : laf (look)
{
}

void LookGallery::PopupPreview::paint (juce::Graphics& g)
{
    // The background is drawn first so the items paint over it.
    laf.drawPopupMenuBackground (g, getWidth(), getHeight());

    struct Item
    {
        const char* text;
        bool separator, active, highlighted, ticked, subMenu;
        int height;
    };
    // The five items cover the ticked, highlighted, separator, submenu and inactive states; the
    // separator is 8 pixels high and the others 22.
    const Item items[] = {
        { "Warm Strings", false, true, false, true, false, 22 }, { "Glass Pads", false, true, true, false, false, 22 },
        { "", true, true, false, false, false, 8 },              { "Factory", false, true, false, false, true, 22 },
        { "Unavailable", false, false, false, false, false, 22 },
    };

    // Items stack from 4 pixels down and end at 4 + 4 * 22 + 8 = 100, inside the preview's
    // 112-pixel height.
    int y = 4;
    for (const auto& item : items)
    {
        // Passes no shortcut text, no icon and no text colour, so only the look's own defaults
        // show.
        laf.drawPopupMenuItem (g, { 0, y, getWidth(), item.height }, item.separator, item.active, item.highlighted,
                               item.ticked, item.subMenu, item.text, {}, nullptr, nullptr);
        y += item.height;
    }
}

void LookGallery::ImageStrip::paint (juce::Graphics& g)
{
    // After the 6-pixel inset the strip's inner height is 58, so each icon is drawn in a 29-pixel
    // square centred in a 34-pixel slot.
    auto area = getLocalBounds().reduced (6);
    const auto small = (float) area.getHeight() * 0.5f;
    for (const auto id : EmbeddedImages::allIds)
    {
        // The badge and the help text are wide; every icon gets a square.
        const auto wide = id == EmbeddedImages::Id::remoteAppBadge || id == EmbeddedImages::Id::remoteHelpText;
        const auto box = area.removeFromLeft (wide ? 150 : 34).toFloat();
        EmbeddedImages::drawFitted (g, id, wide ? box.reduced (4.0f) : box.withSizeKeepingCentre (small, small), 1.0f);
    }
}
