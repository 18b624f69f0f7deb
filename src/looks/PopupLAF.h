#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pop-up menus of the plugin preset boxes: a dark menu with white items, the highlighted
    one on a rounded accent face. */
class PopupLAF : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
};
