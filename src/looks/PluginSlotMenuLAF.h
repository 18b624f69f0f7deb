#pragma once

#include "looks/PopupLAF.h"

/** The menu box that covers a plugin slot: it draws nothing itself (the slot paints) and
    shows the themed pop-up menu. */
class PluginSlotMenuLAF : public PopupLAF
{
public:
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
