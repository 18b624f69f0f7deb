#pragma once

#include "plugins/PluginSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginSlotView;

/** The invisible menu box over a plugin slot. A left click on a slot that holds a plugin
    goes to the slot (which opens the editor); any other click opens the slot's menu, a
    right click included. Message thread. */
class PluginSlotMenuBox : public juce::ComboBox
{
public:
    PluginSlotMenuBox (PluginSlotView& field, const PluginSlot& slot);

    void paint (juce::Graphics&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    PluginSlotView& field;
    const PluginSlot& slot;
};
