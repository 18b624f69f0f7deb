#pragma once

#include "Gestures.h"
#include "TestSupport.h"
#include "keyboard/OnScreenKeyboard.h"
#include "looks/Palette.h"
#include "matrix/MatrixEditor.h"

#include <gtest/gtest.h>

namespace partivox::test
{
/** The matrix page without the rest of the window: the editor over a model, the keyboard
    under it (its key centres going to the poly range slider, its range marks following the
    slider, as the main window wires them), in a window of its own on a 1000-pixel display. */
struct MatrixRig
{
    static constexpr int displayHeight = 1000;

    explicit MatrixRig (int width = 1200, int height = 800, double zoom = 1.0)
    {
        settings.set (SettingsModel::Value::zoom, zoom);
        const auto z = (float) SettingsModel::zoomFactorFor (zoom);
        const auto keyHeight = (int) (z * (float) displayHeight * 1.4f);
        const auto keyWidth =
            juce::roundToInt (z * 1440.0f * 12.0f / (float) KeyboardRange::whiteKeyCount) * KeyboardRange::whiteKeyCount;

        auto& slider = editor.getPolyRangeSlider();
        keyboard.onKeyPositions = [&slider] (const juce::Array<juce::Point<float>>& centres)
        {
            juce::Array<float> xs;
            for (const auto& c : centres)
                xs.add (c.x);
            slider.setKeyCentres (xs);
        };
        slider.onRangeDragged = [this] (int start, int end) { keyboard.markRangeEnds (start, end); };
        slider.onRangeReleased = [this] { keyboard.clearRangeMarks(); };
        matrix.onStateChanged = [this] { ++stateChanges; };

        window.setSize (width, height);
        window.addAndMakeVisible (keyboard);
        window.addAndMakeVisible (editor);
        const auto keyboardBounds = juce::Rectangle<int> (width / 2 - keyWidth / 2, height - keyHeight, keyWidth, keyHeight);
        keyboard.setBounds (keyboardBounds);
        editor.setFrame (displayHeight, 1.35f * (float) keyHeight, keyboardBounds.getHorizontalRange());
        editor.setBounds (0, 0, width, height - keyHeight - 1);
        gestures = std::make_unique<Gestures> (window);
        pumpMessages (20);
    }

    ~MatrixRig() { juce::PopupMenu::dismissAllActiveMenus(); }

    /** The component painted as it shows now. */
    static juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

    /** Whether a cell shows lit: the middle of its diamond is filled. */
    static bool showsLit (MatrixCell& cell)
    {
        const auto image = snapshot (cell);
        return image.getPixelAt (cell.getWidth() / 2, cell.getHeight() / 2) != Palette::background;
    }

    MatrixModel matrix;
    SettingsModel settings;
    HeldNotes heldNotes;
    juce::Component window;
    MatrixEditor editor{matrix, settings, PluginContext::program()};
    OnScreenKeyboard keyboard{heldNotes, matrix};
    std::unique_ptr<Gestures> gestures;
    int stateChanges = 0;
};

/** The number of pixels in an area that a test accepts. */
template <typename Accept> int countPixels (const juce::Image& image, juce::Rectangle<int> area, Accept accept)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += accept (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

/** Colours within a small distance of each other (anti-aliasing and blending aside). */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance &&
           std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance &&
           std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}
} // namespace partivox::test
