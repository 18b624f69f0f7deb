/*
 * Builds the theme's widgets from a few shared pieces: an inset rectangle, a rounded fill and a
 * centred bold caption. These combine into captioned bodies, page and image switches, combo-box
 * faces and value labels. Corners, gaps and font sizes are fractions of the widget's height, so
 * each piece scales with its bounds. Fonts come from Fonts and colours from Palette.
 */
#include "looks/LookPainting.h"

#include "looks/Palette.h"

namespace LookPainting
{
void drawNotice (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour fill, const juce::String& text)
{
    g.setColour (fill);
    g.fillRect (bounds);
    g.setColour (juce::Colours::white);
    // The font is 0.8 of the box height; drawFittedText keeps one line and may squeeze the text to
    // 80% of its width before truncating it.
    g.setFont (Fonts::regular (0.8f * (float) bounds.getHeight()));
    g.drawFittedText (text, bounds, juce::Justification::centred, 1, 0.8f);
}

juce::Rectangle<float> innerRect (juce::Rectangle<int> bounds)
{
    return bounds.toFloat().reduced (2.0f);
}

juce::Colour hoverWhite (bool hovered)
{
    return juce::Colours::white.withAlpha (hovered ? 1.0f : 0.9f);
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour)
{
    if (area.isEmpty())
        return;
    g.setColour (colour);
    g.fillRoundedRectangle (area, corner);
}

void drawBoldCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                      juce::Colour colour)
{
    if (text.isEmpty() || area.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (Fonts::bold (fontHeight));
    g.drawText (text, area, juce::Justification::centred, true);
}

void drawCaptionedBody (juce::Graphics& g, juce::Rectangle<int> bounds, std::optional<juce::Colour> fill,
                        float cornerFraction, const juce::String& caption, float fontFraction, juce::Colour textColour)
{
    // For example, a 100 by 30 widget gives a 96 by 26 inner rectangle; with a corner fraction of
    // 0.27 and a font fraction of 0.73, the corner is about 7.0 and the caption about 19.0 high.
    const auto inner = innerRect (bounds);
    // With no fill, the caption is drawn straight over whatever lies beneath; drawPageSwitch
    // passes no fill while its button is off.
    if (fill.has_value())
        fillRounded (g, inner, cornerFraction * inner.getHeight(), *fill);
    drawBoldCaption (g, caption, inner, fontFraction * inner.getHeight(), textColour);
}

void drawPageSwitch (juce::Graphics& g, juce::Button& button, const juce::String& caption, float cornerFraction, bool hovered)
{
    const auto fill = button.getToggleState() ? std::optional<juce::Colour> (Palette::accent) : std::nullopt;
    drawCaptionedBody (g, button.getLocalBounds(), fill, cornerFraction, caption, 0.73f, hoverWhite (hovered));
}

void drawImageSwitch (juce::Graphics& g, juce::Button& button, EmbeddedImages::Id image, const juce::String& caption,
                      bool hovered)
{
    const auto inner = innerRect (button.getLocalBounds());
    const auto on = button.getToggleState();
    fillRounded (g, inner, 0.2f * inner.getHeight(), on ? Palette::accent : Palette::control);

    // Image and caption are laid out as one group centred in the body.
    const auto imageSide = 0.55f * inner.getHeight();
    const auto gap = 0.3f * imageSide;
    const auto font = Fonts::bold (0.45f * inner.getHeight());
    // Capping the caption at the width left after the image and gap keeps the group inside the
    // body; a longer caption is truncated by drawText. For example, an inner height of 40 gives an
    // image side of 22, a gap of 6.6 and a font height of 18.
    const auto textWidth = juce::jmin (font.getStringWidthFloat (caption), inner.getWidth() - imageSide - gap);
    const auto groupWidth = imageSide + gap + textWidth;

    auto group = inner.withSizeKeepingCentre (groupWidth, inner.getHeight());
    // The image column is taken from the left of the centred group and squared on its vertical
    // centre; the caption gets what remains after the gap.
    const auto imageBox = group.removeFromLeft (imageSide).withSizeKeepingCentre (imageSide, imageSide);
    group.removeFromLeft (gap);

    const auto colour = hoverWhite (hovered);
    // The image's opacity follows the caption colour's alpha, so the image brightens with the
    // caption on hover.
    EmbeddedImages::drawFitted (g, image, imageBox, colour.getFloatAlpha());
    g.setColour (colour);
    g.setFont (font);
    g.drawText (caption, group, juce::Justification::centredLeft, true);
}

void hideComboBoxLabel (juce::Label& label)
{
    label.setBounds ({});
}

juce::Font comboBoxFont (int boxHeight)
{
    return Fonts::bold (0.59f * (float) boxHeight);
}

void drawComboBoxFace (juce::Graphics& g, int width, int height, const juce::String& text, const juce::String& summary)
{
    auto face = juce::Rectangle<int> (width, height).toFloat().reduced (1.0f);
    fillRounded (g, face, 0.22f * face.getHeight(), Palette::control);

    // The arrow keeps the 3:4 proportions of its artwork, a little in from the right edge.
    const auto h = (float) height;
    // The arrow box is 0.375h wide and 0.5h high (3:4), with its right edge 0.3h inside the face
    // and its centre on the face's centre. For example, at height 32 the box is 12 by 16, ending
    // 9.6 from the right.
    const auto arrowBox = juce::Rectangle<float> (face.getRight() - 0.3f * h - 0.375f * h, face.getCentreY() - 0.25f * h,
                                                  0.375f * h, 0.5f * h);
    EmbeddedImages::drawFitted (g, EmbeddedImages::Id::iconDropdownArrow, arrowBox, 1.0f);

    // The text runs from 0.3h inside the left edge to 0.15h short of the arrow.
    auto textArea = face.withLeft (face.getX() + 0.3f * h).withRight (arrowBox.getX() - 0.15f * h);
    if (summary.isNotEmpty() && ! textArea.isEmpty())
    {
        // The summary sits right-aligned beside the arrow; the name keeps what is left.
        g.setColour (Palette::dimText);
        g.setFont (comboBoxFont (height));
        // The summary is padded by 0.2h beyond its measured width but never takes more than half
        // the text area; removeFromRight removes it from textArea, so the name is clipped to what
        // is left.
        const auto summaryWidth = juce::jmin (textArea.getWidth() * 0.5f, (float) g.getCurrentFont().getStringWidth (summary) + 0.2f * h);
        g.drawText (summary, textArea.removeFromRight (summaryWidth), juce::Justification::centredRight, true);
    }
    if (text.isEmpty() || textArea.isEmpty())
        return;
    g.setColour (juce::Colours::white);
    g.setFont (comboBoxFont (height));
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}

void drawPluginLabel (juce::Graphics& g, juce::Label& label, juce::Colour fill, juce::Colour textColour,
                      const juce::Font& font)
{
    const auto face = label.getLocalBounds().toFloat().reduced (1.0f);
    const auto corner = 0.15f * (float) label.getHeight();
    fillRounded (g, face, corner, fill);

    // While the editor is open its own text shows, so drawing this text too would overlap it.
    if (! label.isBeingEdited())
    {
        g.setColour (textColour);
        g.setFont (font);
        g.drawText (label.getText(), face, juce::Justification::centred, true);
    }

    // isMouseOver(true) also counts child components, so the outline stays while the mouse is over
    // the label's editor.
    if (label.isEnabled() && label.isMouseOver (true))
    {
        g.setColour (Palette::accent);
        g.drawRoundedRectangle (face, corner, 1.5f);
    }
}
} // namespace LookPainting
