#pragma once

#include "looks/EmbeddedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The drawing that the themed looks share, so every button, box and label of the
    theme is built from the same few pieces. Message thread only, like all painting. */
namespace LookPainting
{
/** A menu bar notice: a box of one colour with the words in white across its height. */
void drawNotice (juce::Graphics&, juce::Rectangle<int> bounds, juce::Colour fill, const juce::String& text);

/** A widget's bounds shrunk by 2 on every side: the area its themed body fills. */
juce::Rectangle<float> innerRect (juce::Rectangle<int> bounds);

/** White, fully opaque while hovered and at 0.9 otherwise: the captions of the menu-bar switches. */
juce::Colour hoverWhite (bool hovered);

/** Fills a rounded rectangle in one colour (the framework keeps the corner within half the smaller side). */
void fillRounded (juce::Graphics&, juce::Rectangle<float> area, float corner, juce::Colour);

/** Draws one line of text centred in the area, in the palette's bold font at the given height. */
void drawBoldCaption (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                      juce::Colour);

/** The body of a captioned button or box: the inner rectangle filled (when a fill is given)
    with the given corner, and the caption centred in the bold font at fontFraction × inner height. */
void drawCaptionedBody (juce::Graphics&, juce::Rectangle<int> bounds, std::optional<juce::Colour> fill,
                        float cornerFraction, const juce::String& caption, float fontFraction, juce::Colour textColour);

/** A menu-bar page switch: an accent body (corner cornerFraction × inner height) while on, nothing
    while off, and the caption in hover white at 0.73 × inner height. */
void drawPageSwitch (juce::Graphics&, juce::Button&, const juce::String& caption, float cornerFraction, bool hovered);

/** A menu-bar switch with an image before its caption: the inner rectangle in the accent
    colour when on and the control colour when off, then image and caption as one centred group. */
void drawImageSwitch (juce::Graphics&, juce::Button&, EmbeddedImages::Id image, const juce::String& caption, bool hovered);

/** The body of the preset boxes: a rounded face inset by 1, the text on the left and the
    drop-down arrow on the right. */
void drawComboBoxFace (juce::Graphics&, int width, int height, const juce::String& text, const juce::String& summary = {});

/** Gives a combo box's own text label no size: the themed boxes draw their text themselves. */
void hideComboBoxLabel (juce::Label&);

/** The bold font at the size the preset boxes draw their text. */
juce::Font comboBoxFont (int boxHeight);

/** A plugin value label: a rounded face inset by 1 in the given fill, the text centred (unless
    the label's editor is open) and, while enabled and under the mouse, an accent outline. */
void drawPluginLabel (juce::Graphics&, juce::Label&, juce::Colour fill, juce::Colour textColour, const juce::Font&);
} // namespace LookPainting
