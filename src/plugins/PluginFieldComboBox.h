#pragma once

#include "app/ZevComboBox.h"
#include "plugins/PluginSlot.h"

class PluginField;

/** The invisible menu box over a plugin slot. A left click on a slot that holds a plugin
    goes to the slot (which opens the editor); any other click opens the slot's menu, a
    right click included. Message thread. */
class PluginFieldComboBox : public ZevComboBox
{
public:
    PluginFieldComboBox (PluginField& field, const PluginSlot& slot);

    void paint (juce::Graphics&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    PluginField& field;
    const PluginSlot& slot;
};
