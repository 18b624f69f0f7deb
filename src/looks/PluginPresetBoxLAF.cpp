/*
 * Draws the preset box from a name held in this look rather than in the box. Pop-up menu drawing
 * is forwarded to a popup look that this class owns, so the list gets the themed menu while the
 * face keeps the preset-box style.
 */
#include "looks/PluginPresetBoxLAF.h"

#include "looks/LookPainting.h"

void PluginPresetBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    // The box's own text and properties are ignored here; an empty displayedName shows "Untitled".
    LookPainting::drawComboBoxFace (g, width, height, displayedName.isEmpty() ? juce::String ("Untitled") : displayedName);
}

void PluginPresetBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    popupLAF.drawPopupMenuBackground (g, width, height);
}

void PluginPresetBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    popupLAF.drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                shortcutKeyText, icon, textColour);
}
