#include "matrix/PluginSlotMenuBox.h"

#include "matrix/PluginSlotView.h"

PluginSlotMenuBox::PluginSlotMenuBox (PluginSlotView& f, const PluginSlot& s) : field (f), slot (s)
{
}

void PluginSlotMenuBox::mouseDown (const juce::MouseEvent& e)
{
    if (! slot.isEmpty() && e.mods.isLeftButtonDown())
    {
        field.mouseDown (e.getEventRelativeTo (&field));
        return;
    }

    // The slot may have changed behind the menu (a preset load), so it is rebuilt first.
    field.updateMenu();
    if (isEnabled())
        showPopup();
}

void PluginSlotMenuBox::mouseUp (const juce::MouseEvent& e)
{
    field.mouseUp (e.getEventRelativeTo (&field));
}
