#pragma once

#include "looks/PopupLAF.h"
#include "looks/PresetComboboxLAF.h"

/** The plugin preset box: the preset box's face showing the name of the preset last loaded
    or saved ("Untitled" before that), and the themed pop-up menu for its list. */
class PluginPresetBoxLAF : public PresetComboboxLAF
{
public:
    /** Empty shows "Untitled". Message thread. */
    juce::String displayedName;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

private:
    PopupLAF popupLAF;
};
