/*
 * Paints themed pop-up menus: a flat bar-coloured background, and items laid out from the left as
 * a mark column (icon or tick) and then the label, with a submenu arrow and a shortcut taken from
 * the right edge.
 */
#include "looks/PopupLAF.h"

#include "looks/LookPainting.h"
#include "looks/Palette.h"

void PopupLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (Palette::bar);
}

void PopupLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                  bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                  const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour*)
{
    auto r = area.toFloat();
    // A separator is only a centred half-pixel white line, inset 2% of the width at each end.
    if (isSeparator)
    {
        const auto inset = 0.02f * r.getWidth();
        g.setColour (juce::Colours::white);
        g.fillRect (r.withSizeKeepingCentre (r.getWidth() - 2.0f * inset, 0.5f));
        return;
    }

    // Disabled items get no highlight, even under the mouse.
    if (isHighlighted && isActive)
        LookPainting::fillRounded (g, r.reduced (2.0f, 1.0f), 0.2f * r.getHeight(), Palette::menuHighlight);

    // Items that cannot be chosen stay readable but fainter.
    const auto colour = juce::Colours::white.withMultipliedAlpha (isActive ? 1.0f : 0.5f);
    g.setColour (colour);
    // Text is 65% of the row height, capped at 17: a 20-pixel row gives 13, and a 30-pixel row
    // gives 17 rather than 19.5.
    const auto fontHeight = juce::jmin (17.0f, 0.65f * r.getHeight());
    g.setFont (Fonts::regular (fontHeight));

    // Side padding is 4% of the width, capped at 8. The mark column is a square one font height
    // wide, trimmed vertically by 20% of the row height.
    r.reduce (juce::jmin (8.0f, 0.04f * r.getWidth()), 0.0f);
    const auto markArea = r.removeFromLeft (fontHeight).reduced (0.0f, 0.2f * r.getHeight());
    // An icon wins over the tick and is drawn with the item's alpha, so disabled icons fade too.
    if (icon != nullptr)
    {
        icon->drawWithin (g, markArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          colour.getFloatAlpha());
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (markArea, true));
    }
    // The gap after the mark column is kept even with no mark, so all labels line up.
    r.removeFromLeft (0.4f * fontHeight);

    if (hasSubMenu)
    {
        const auto arrow = r.removeFromRight (0.6f * fontHeight).withSizeKeepingCentre (0.4f * fontHeight, 0.6f * fontHeight);
        juce::Path path;
        path.addTriangle (arrow.getTopLeft(), {arrow.getRight(), arrow.getCentreY()}, arrow.getBottomLeft());
        g.fillPath (path);
    }

    if (shortcutKeyText.isNotEmpty())
    {
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
        // The label loses the shortcut's width plus one font height, so the two cannot overlap.
        r.removeFromRight (juce::Font (g.getCurrentFont()).getStringWidthFloat (shortcutKeyText) + fontHeight);
    }

    g.drawText (text, r, juce::Justification::centredLeft, true);
}
