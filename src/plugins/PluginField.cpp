/*
 * Shows one plugin slot of a matrix row as a rounded cell under an invisible menu box. Menu
 * choices add, edit or remove the slot's plugin through PluginSlots, and editing is asked of the
 * owner through onEditRequested. The items depend on whether the slot holds a plugin, so
 * updateMenu runs after each load and each mouse press or release.
 */
#include "plugins/PluginField.h"

#include "app/TonoraColour.h"
#include "plugins/OnLoad.h"
#include "plugins/PluginSlots.h"

PluginField::PluginField (MatrixModel& m, int row, int slotIdx, PluginContext c)
    : rowIndex (row),
      slotIndex (slotIdx),
      matrix (m),
      slot (m.getPluginSlot (row, slotIdx)),
      context (c),
      menuBox (*this, slot)
{
    setName ("PluginField");
    // Replaceable; the default reads the matrix's shared tempo.
    getSharedTempo = [this] { return PluginSlots::getSharedTempo (matrix); };

    menuBox.setLookAndFeel (&menuLAF);
    menuBox.onChange = [this] {
        const auto index = menuBox.getSelectedItemIndex();
        if (index < 0)
            return;
        // Deselect silently so the same item can be chosen again without re-entering this handler.
        menuBox.setSelectedId (0, juce::dontSendNotification);
        menuItemChosen (index);
    };
    addAndMakeVisible (menuBox);
    updateMenu();
}

PluginField::~PluginField()
{
    // The box must not keep pointing at menuLAF once members are destroyed.
    menuBox.setLookAndFeel (nullptr);
}

void PluginField::loadPlugin (std::unique_ptr<Plugin> newPlugin)
{
    PluginSlots::load (matrix, rowIndex, slotIndex, std::move (newPlugin));
    updateMenu();
    repaint();
}

void PluginField::updateMenu()
{
    menuBox.clear (juce::dontSendNotification);
    if (getPlugin() != nullptr)
    {
        menuBox.addItem ("Edit", editItem);
        menuBox.addSeparator();
        menuBox.addItem ("Remove", removeItem);
    }
    else
    {
        menuBox.addItem ("Add Transposer", addTransposerItem);
        menuBox.addItem ("Add Repeater", addRepeaterItem);
        menuBox.addItem ("Add Trigger", addTriggerItem);
    }
}

void PluginField::menuItemChosen (int index)
{
    if (getPlugin() != nullptr)
    {
        // Positions count items only, so Remove after the separator is index 1.
        if (index == 0)
            requestEdit();
        else if (index == 1)
            loadPlugin (nullptr);
        return;
    }

    if (index < 0 || index > 2)
        return;

    // Same order as the add items in updateMenu: 0 transposer, 1 repeater, 2 trigger.
    const auto kind = index == 0 ? PluginSlots::Kind::transposer : index == 1 ? PluginSlots::Kind::repeater : PluginSlots::Kind::onLoad;
    // Only a repeater starts at the shared tempo; other kinds, or no tempo source, get
    // defaultTempo.
    const auto tempo = kind == PluginSlots::Kind::repeater && getSharedTempo != nullptr ? getSharedTempo()
                                                                                         : PluginSlots::defaultTempo;
    loadPlugin (PluginSlots::create (kind, rowIndex, tempo, context));
    requestEdit();
}

void PluginField::requestEdit()
{
    if (onEditRequested != nullptr)
        onEditRequested (*this);
}

void PluginField::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && getPlugin() != nullptr)
        requestEdit();
    // Rebuilt so the items match whether the slot holds a plugin now.
    updateMenu();
}

void PluginField::mouseUp (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));
    updateMenu();
}

void PluginField::resized()
{
    menuBox.setBounds (getLocalBounds());
}

void PluginField::paint (juce::Graphics& g)
{
    auto* palette = TonoraColour::getInstance();
    if (palette == nullptr)
        return;

    const auto area = juce::Rectangle<float> (2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f);
    if (area.isEmpty())
        return;
    // Corner is 27% of the inset height: a 44-pixel field gives 40 × 0.27 = 10.8.
    const auto corner = 0.27f * area.getHeight();

    const auto* plugin = getPlugin();
    if (plugin == nullptr)
    {
        g.setColour (palette->emptySlot);
        g.fillRoundedRectangle (area, corner);
        return;
    }

    g.setColour (isBeingEdited ? palette->low.brighter (0.4f) : palette->accent);
    g.fillRoundedRectangle (area, corner);

    // The trigger's type name is shown as the short "TR".
    const auto text = plugin->typeName == OnLoad::typeNameText ? juce::String ("TR") : plugin->typeName;
    g.setColour (juce::Colours::white);
    // Font height comes from the full height, not the inset area.
    g.setFont (TonoraColour::fontAtHeight (true, 0.58f * (float) getHeight()));
    g.drawText (text, area, juce::Justification::centred, true);
}
