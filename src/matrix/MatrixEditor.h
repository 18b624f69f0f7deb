#pragma once

#include "looks/TextButtonLAF.h"
#include "matrix/ConnectionOverlay.h"
#include "matrix/MatrixLayout.h"
#include "matrix/MatrixMask.h"
#include "matrix/MatrixRow.h"
#include "matrix/PluginEditorHost.h"
#include "matrix/PolyRangeSlider.h"
#include "matrix/PortColumn.h"
#include "matrix/RowScrollSlider.h"
#include "matrix/ShadowStrip.h"
#include "matrix/SplitColumn.h"
#include "matrix/VoiceSelector.h"
#include "settings/SettingsModel.h"

#include <array>
#include <memory>

/** The matrix page: the grid of 32 rows × 8 voice cells with a split column on each side,
    the port column (port, plugin slots and name of every row) at the right, the row scroll
    bar, and in the footer "Low", the voice selector, "Mel" and the poly range slider.

    Every control is a view of the matrix model: a gesture changes the model, and whatever
    changes the model (a gesture, a preset load, the remote, a shortcut) shows at once in
    every control, repainting only what it concerns. Gestures that change the set-up also
    tell the model's onStateChanged, so the remote follows.

    Sizes follow the zoom of the settings and the height of the main display's usable area,
    as the rest of the window does. Message thread. */
class MatrixEditor : public juce::Component, private MatrixModel::Listener, private SettingsModel::Listener
{
public:
    MatrixEditor (MatrixModel& matrix, SettingsModel& settings, PluginContext pluginContext);
    ~MatrixEditor() override;

    /** What the window decides: the display's usable height, the footer's height and the
        keyboard's horizontal extent in this component (the poly range slider lies over it).
        Lays out again when any of them changed. */
    void setFrame (int displayHeight, float footerHeight, juce::Range<int> keyboardExtent);

    /** Lets every plugin slot open its editor through the host. */
    void connectPluginEditors (PluginEditorHost& host);

    /** Scrolls the rows so that the row is in view. */
    void showRow (int row);

    const MatrixLayout& getLayout() const noexcept { return layout; }
    MatrixRow& getRow (int row) { return *rows[(size_t) row]; }
    MatrixCell& getCell (int row, int voice);
    SplitColumn& getSplitColumn (int voice) { return voice < 0 ? lowerSplit : upperSplit; }
    PortColumn& getPortColumn() noexcept { return portColumn; }
    const PortColumn& getPortColumn() const noexcept { return portColumn; }
    VoiceSelector& getVoiceSelector() noexcept { return voiceSelector; }
    juce::ToggleButton& getLowButton() noexcept { return lowButton; }
    juce::ToggleButton& getMelButton() noexcept { return melButton; }
    PolyRangeSlider& getPolyRangeSlider() noexcept { return polyRange; }
    RowScrollSlider& getScrollSlider() noexcept { return scrollSlider; }
    ConnectionOverlay& getConnectionOverlay() noexcept { return connections; }

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    // The model's news.
    void cellChanged (int row, int voice) override;
    void splitActiveChanged (int voice) override;
    void numActiveVoicesChanged() override;
    void polyRangeChanged() override { polyRange.repaint(); }
    void portChanged (int row) override;
    void instrumentNameChanged (int row) override;
    void pluginSlotChanged (int row, int slot) override;
    void settingChanged (SettingsModel::Value) override;

    /** A gesture changed the set-up: the remote follows. */
    void changedByUser();
    void toggleSplit (int voice);
    /** Places the rows and everything lined up with them at the scroll position. */
    void layOutRows();
    void showSplitStates();
    void repaintAllLines();

    MatrixModel& matrix;
    SettingsModel& settings;
    int displayHeight = 1000;
    float footerHeight = 0.0f;
    juce::Range<int> keyboardExtent;
    MatrixLayout layout;

    TextButtonLAF buttonLook;
    // The children, made in this order; the constructor stacks them.
    PolyRangeSlider polyRange;
    RowScrollSlider scrollSlider;
    MatrixMask mask;
    VoiceSelector voiceSelector;
    juce::ToggleButton melButton{"Mel"}, lowButton{"Low"};
    ConnectionOverlay connections;
    SplitColumn lowerSplit, upperSplit;
    PortColumn portColumn;
    ShadowStrip topShadow{true}, bottomShadow{false};
    std::array<std::unique_ptr<MatrixRow>, MatrixModel::numRows> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixEditor)
};
