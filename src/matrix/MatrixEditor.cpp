/*
 * Builds the matrix page and keeps every child a view of the matrix model. The constructor creates
 * and stacks the children, wires each gesture to the model, and then listens to the model and
 * settings. The model's listener callbacks repaint only the parts a change concerns. resized
 * rebuilds the whole MatrixLayout from the window's frame, the zoom and the scroll position.
 * layOutRows moves only the rows and the row-aligned columns when the scroll changes. Gestures
 * that change the set-up end in changedByUser, which calls the model's onStateChanged.
 */
#include "matrix/MatrixEditor.h"

MatrixEditor::MatrixEditor (MatrixModel& m, SettingsModel& s, PluginContext pluginContext) :
    matrix (m), settings (s), polyRange (m), voiceSelector (m), connections (m, layout, *this),
    lowerSplit (m, MatrixModel::lowerSplitVoice, layout, *this), upperSplit (m, MatrixModel::upperSplitVoice, layout, *this),
    portColumn (m, layout, pluginContext)
{
    setName ("MatrixEditor");
    // MatrixModel::numRows rows are made, one per model row, and are indexed by row number
    // elsewhere.
    for (int r = 0; r < MatrixModel::numRows; ++r)
        rows[(size_t) r] = std::make_unique<MatrixRow> (m, r);

    // Stacked from the bottom: the rows, the mask over the footer, the footer's switches,
    // the split and port columns, the lines over the grid, the scroll bar, the shadows and,
    // on top, the poly range slider.
    for (auto& row : rows)
        addAndMakeVisible (*row);
    addAndMakeVisible (mask);
    addAndMakeVisible (voiceSelector);
    for (auto* button : {&lowButton, &melButton})
    {
        button->setName (button->getButtonText());
        button->setLookAndFeel (&buttonLook);
        // A click does not flip the button itself. toggleSplit changes the model, and the model's
        // splitActiveChanged sets the button through showSplitStates.
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }
    addAndMakeVisible (lowerSplit);
    addAndMakeVisible (upperSplit);
    addAndMakeVisible (portColumn);
    addAndMakeVisible (connections);
    addAndMakeVisible (scrollSlider);
    addAndMakeVisible (topShadow);
    addAndMakeVisible (bottomShadow);
    addAndMakeVisible (polyRange);

    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        for (int v = 0; v < MatrixModel::numVoices; ++v)
            rows[(size_t) r]->getCell (v).onToggledByUser = [this] { changedByUser(); };
        lowerSplit.getCell (r).onToggledByUser = [this] { changedByUser(); };
        upperSplit.getCell (r).onToggledByUser = [this] { changedByUser(); };
    }
    lowButton.onClick = [this] { toggleSplit (MatrixModel::lowerSplitVoice); };
    melButton.onClick = [this] { toggleSplit (MatrixModel::upperSplitVoice); };
    polyRange.onChangedByUser = [this] { changedByUser(); };
    // Scrolling moves only the rows and what lines up with them; the rest of the layout stays.
    scrollSlider.onValueChange = [this] { layOutRows(); };
    portColumn.onShowRow = [this] (int row) { showRow (row); };
    // A plugin's settings edited in its editor change the set-up as much as a click.
    matrix.onPluginChanged = [this] { changedByUser(); };

    // The buttons take the model's split states before the first change arrives.
    showSplitStates();
    matrix.addListener (this);
    settings.addListener (this);
}

MatrixEditor::~MatrixEditor()
{
    settings.removeListener (this);
    matrix.removeListener (this);
    // Cleared so the model cannot call into a destroyed editor.
    matrix.onPluginChanged = nullptr;
    // The buttons drop buttonLook before they and it are destroyed.
    lowButton.setLookAndFeel (nullptr);
    melButton.setLookAndFeel (nullptr);
}

void MatrixEditor::setFrame (int newDisplayHeight, float newFooterHeight, juce::Range<int> newKeyboardExtent)
{
    // Unchanged inputs skip a layout pass.
    if (newDisplayHeight == displayHeight && newFooterHeight == footerHeight && newKeyboardExtent == keyboardExtent)
        return;
    displayHeight = newDisplayHeight;
    footerHeight = newFooterHeight;
    keyboardExtent = newKeyboardExtent;
    resized();
}

void MatrixEditor::connectPluginEditors (PluginEditorHost& host)
{
    for (int r = 0; r < MatrixModel::numRows; ++r)
        for (int s = 0; s < MatrixModel::numPluginSlots; ++s)
            host.addField (portColumn.getRow (r).getSlotView (s));
}

MatrixCell& MatrixEditor::getCell (int row, int voice)
{
    // Split voices (-1 and 8) live in the split columns, and voices 0..7 live in the row
    // components.
    if (voice == MatrixModel::lowerSplitVoice || voice == MatrixModel::upperSplitVoice)
        return getSplitColumn (voice).getCell (row);
    return rows[(size_t) row]->getCell (voice);
}

void MatrixEditor::resized()
{
    MatrixLayout::Inputs in;
    in.width = getWidth();
    in.height = getHeight();
    in.displayHeight = displayHeight;
    // The settings' zoom value is turned into the matrix zoom factor that the geometry uses.
    in.zoom = (float) SettingsModel::zoomFactorFor (settings.getZoom());
    in.footerHeight = footerHeight;
    in.scroll = scrollSlider.getValue();
    in.keyboard = keyboardExtent;
    layout = MatrixLayout::compute (in);

    mask.setBounds (layout.footer);
    // The mask sits at the footer's position, so the caption is passed relative to the footer.
    mask.setCaptionArea (layout.caption - layout.footer.getPosition());
    voiceSelector.setBounds (layout.voiceSelector);
    lowButton.setBounds (layout.lowButton);
    melButton.setBounds (layout.melButton);
    lowerSplit.setBounds (layout.lowerSplit);
    upperSplit.setBounds (layout.upperSplit);
    portColumn.setBounds (layout.portColumn);
    connections.setBounds (layout.grid);
    scrollSlider.setBounds (layout.scrollBar);
    scrollSlider.setVisibleFraction (layout.visibleFraction);
    topShadow.setBounds (layout.topShadow);
    bottomShadow.setBounds (layout.bottomShadow);
    polyRange.setBounds (layout.polyRange);
    // The rows are placed last, from the layout that was just computed.
    layOutRows();
}

void MatrixEditor::layOutRows()
{
    // Only the scroll position changes here; the rest of the layout stays.
    const auto scroll = scrollSlider.getValue();
    // Same formula as in compute. With 32 rows of 30 px (960) in a 600 px band, 360 px are hidden,
    // so scroll 0.5 gives rowsTop -180. Centred rows keep compute's rowsTop.
    if (layout.visibleFraction < 1.0f)
        layout.rowsTop = -(float) scroll * ((float) MatrixModel::numRows * layout.rowHeight - (float) layout.band.getHeight());

    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        const auto span = layout.rowSpan (r);
        rows[(size_t) r]->setBounds (layout.grid.getX(), span.getStart(), layout.gridWidth, span.getLength());
    }
    lowerSplit.layOut();
    upperSplit.layOut();
    portColumn.layOut();
    // The connection lines follow the rows' positions, so all three overlays repaint.
    repaintAllLines();
}

void MatrixEditor::showRow (int row)
{
    // There is nothing to scroll when every row fits, and an invalid row is ignored.
    if (layout.visibleFraction >= 1.0f || !MatrixModel::isValidRow (row))
        return;
    const auto hidden = (float) MatrixModel::numRows * layout.rowHeight - (float) layout.band.getHeight();
    const auto span = layout.rowSpan (row);
    auto scroll = scrollSlider.getValue();
    // With rowHeight 30 and 360 px hidden, if row 4 is above the band, scroll becomes 120/360 ≈
    // 0.333, which puts its top at the band's top.
    if (span.getStart() < layout.band.getY())
        scroll = (double) ((float) row * layout.rowHeight / hidden);
    else if (span.getEnd() > layout.band.getBottom())
        scroll = (double) (((float) (row + 1) * layout.rowHeight - (float) layout.band.getHeight()) / hidden);
    // Synchronous notification runs layOutRows before this returns.
    scrollSlider.setValue (juce::jlimit (0.0, 1.0, scroll), juce::sendNotificationSync);
}

void MatrixEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (layout.visibleFraction >= 1.0f)
        return;
    // Wheel up shows the rows above.
    scrollSlider.setValue (juce::jlimit (0.0, 1.0, scrollSlider.getValue() - (double) wheel.deltaY), juce::sendNotificationSync);
}

void MatrixEditor::changedByUser()
{
    if (matrix.onStateChanged != nullptr)
        matrix.onStateChanged();
}

void MatrixEditor::toggleSplit (int voice)
{
    const auto [lowOn, melOn] = matrix.getSplitStates();
    // Flips only the split named by voice, from the model's current state.
    matrix.setSplitActive (voice, !(voice == MatrixModel::lowerSplitVoice ? lowOn : melOn), true);
    changedByUser();
}

void MatrixEditor::showSplitStates()
{
    const auto [lowOn, melOn] = matrix.getSplitStates();
    lowButton.setToggleState (lowOn, juce::dontSendNotification);
    melButton.setToggleState (melOn, juce::dontSendNotification);
}

void MatrixEditor::repaintAllLines()
{
    connections.repaint();
    lowerSplit.getOverlay().repaint();
    upperSplit.getOverlay().repaint();
}

void MatrixEditor::cellChanged (int row, int voice)
{
    // The row's line strips in all three overlays and its port field repaint as well, since their
    // colours follow the row's lit cells.
    getCell (row, voice).repaint();
    connections.repaintRow (row);
    lowerSplit.getOverlay().repaintRow (row);
    upperSplit.getOverlay().repaintRow (row);
    portColumn.getRow (row).getPortField().repaint();
}

void MatrixEditor::splitActiveChanged (int voice)
{
    showSplitStates();
    auto& column = getSplitColumn (voice);
    // A split switching on or off changes the look of every cell in that column and every row's
    // port field.
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        column.getCell (r).repaint();
        portColumn.getRow (r).getPortField().repaint();
    }
    repaintAllLines();
    polyRange.repaint();
}

void MatrixEditor::numActiveVoicesChanged()
{
    voiceSelector.showCount();
    // The voice count decides which voice columns are muted, so every row repaints.
    for (int r = 0; r < MatrixModel::numRows; ++r)
    {
        rows[(size_t) r]->repaint();
        portColumn.getRow (r).getPortField().repaint();
    }
    connections.repaint();
}

void MatrixEditor::portChanged (int row)
{
    portColumn.getRow (row).getPortField().showPort();
}

void MatrixEditor::instrumentNameChanged (int row)
{
    portColumn.getRow (row).getNameLabel().showName();
}

void MatrixEditor::pluginSlotChanged (int row, int slot)
{
    auto& view = portColumn.getRow (row).getSlotView (slot);
    // The slot's menu is rebuilt before it repaints.
    view.updateMenu();
    view.repaint();
}

void MatrixEditor::settingChanged (SettingsModel::Value value)
{
    // Zoom changes every size, so it needs a full layout; other settings do not touch this page.
    if (value == SettingsModel::Value::zoom)
        resized();
}
