#pragma once

#include "matrix/MatrixModel.h"
#include "plugins/PluginContext.h"
#include "matrix/PluginSlotMenuBox.h"
#include "looks/PluginSlotMenuLAF.h"

#include <functional>
#include <memory>

/** The view of one plugin slot of the matrix: a rounded cell showing the plugin's type
    (or nothing), with a menu to add a Transposer, a Repeater or a trigger to an empty slot,
    or to edit or remove the plugin in it. A left click on a filled slot opens its editor.

    The slot itself, and the plugin in it, belong to the matrix model; this component only
    shows and changes them. Message thread. */
class PluginSlotView : public juce::Component
{
public:
    enum MenuItem
    {
        editItem = 1,
        removeItem = 2,
        addTransposerItem = 1,
        addRepeaterItem = 2,
        addTriggerItem = 3
    };

    PluginSlotView (MatrixModel& matrix, int rowIndex, int slotIndex, PluginContext context);
    ~PluginSlotView() override;

    /** Opens this slot's editor; set by the editor host. */
    std::function<void (PluginSlotView&)> onEditRequested;
    /** The tempo a new Repeater gets; preset to the matrix's shared tempo. Unset gives 120. */
    std::function<int()> getSharedTempo;

    const int rowIndex;
    const int slotIndex;
    /** This slot's editor is open. */
    bool isBeingEdited = false;

    /** The plugin in the slot, or nullptr. */
    RowPlugin* getPlugin() const { return slot.get().get(); }

    /** Puts a plugin into the slot (nullptr empties it); the one there before is deleted. */
    void loadPlugin (std::unique_ptr<RowPlugin> newPlugin);

    /** Fills the menu for the slot's current content. */
    void updateMenu();

    /** A menu choice, by 0-based item index. */
    void menuItemChosen (int index);

    juce::ComboBox& getMenuBox() noexcept { return menuBox; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void requestEdit();

    MatrixModel& matrix;
    PluginSlot& slot;
    PluginContext context;
    PluginSlotMenuLAF menuLAF;
    PluginSlotMenuBox menuBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSlotView)
};
