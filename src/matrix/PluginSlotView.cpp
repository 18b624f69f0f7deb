/*
 * Shows one slot of the matrix and changes it through a hidden combo box menu. A choice comes in
 * by item index through onChange, menuItemChosen turns it into an edit, a removal or a new plugin,
 * and loadPlugin hands the plugin to PluginInstaller. The menu is rebuilt after each load and each
 * click, so its items follow whether the slot is filled.
 */
#include "matrix/PluginSlotView.h"

#include "looks/Palette.h"
#include "plugins/OnLoadTrigger.h"
#include "matrix/PluginInstaller.h"

PluginSlotView::PluginSlotView (MatrixModel& m, int row, int slotIdx, PluginContext c)
    : rowIndex (row),
      slotIndex (slotIdx),
      matrix (m),
      slot (m.getPluginSlot (row, slotIdx)),
      context (c),
      menuBox (*this, slot)
{
    setName ("PluginSlotView");
    getSharedTempo = [this] { return PluginInstaller::getSharedTempo (matrix); };

    menuBox.setLookAndFeel (&menuLAF);
    // Without going back to id 0, choosing the same item twice would send no second change,
    // because an unchanged selection does not notify.
    menuBox.onChange = [this] {
        const auto index = menuBox.getSelectedItemIndex();
        if (index < 0)
            return;
        menuBox.setSelectedId (0, juce::dontSendNotification);
        menuItemChosen (index);
    };
    addAndMakeVisible (menuBox);
    updateMenu();
}

PluginSlotView::~PluginSlotView()
{
    menuBox.setLookAndFeel (nullptr);
}

void PluginSlotView::loadPlugin (std::unique_ptr<RowPlugin> newPlugin)
{
    PluginInstaller::load (matrix, rowIndex, slotIndex, std::move (newPlugin));
    updateMenu();
    repaint();
}

void PluginSlotView::updateMenu()
{
    menuBox.clear (juce::dontSendNotification);
    if (getPlugin() != nullptr)
    {
        // Item ids repeat between the two menus, so choices are told apart by index. The separator
        // is not counted, so "Remove" is index 1.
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

void PluginSlotView::menuItemChosen (int index)
{
    if (getPlugin() != nullptr)
    {
        if (index == 0)
            requestEdit();
        else if (index == 1)
            loadPlugin (nullptr);
        return;
    }

    if (index < 0 || index > 2)
        return;

    const auto kind = index == 0 ? PluginInstaller::Kind::transposer : index == 1 ? PluginInstaller::Kind::repeater : PluginInstaller::Kind::onLoad;
    // Only a Repeater takes the shared tempo. The other kinds, or a view with getSharedTempo
    // cleared, get PluginInstaller::defaultTempo.
    const auto tempo = kind == PluginInstaller::Kind::repeater && getSharedTempo != nullptr ? getSharedTempo()
                                                                                         : PluginInstaller::defaultTempo;
    loadPlugin (PluginInstaller::create (kind, rowIndex, tempo, context));
    // A new plugin's editor opens straight after it is loaded.
    requestEdit();
}

void PluginSlotView::requestEdit()
{
    if (onEditRequested != nullptr)
        onEditRequested (*this);
}

void PluginSlotView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && getPlugin() != nullptr)
        requestEdit();
    updateMenu();
}

void PluginSlotView::mouseUp (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));
    updateMenu();
}

void PluginSlotView::resized()
{
    menuBox.setBounds (getLocalBounds());
}

void PluginSlotView::paint (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f);
    if (area.isEmpty())
        return;
    const auto corner = 0.27f * area.getHeight();

    const auto* plugin = getPlugin();
    if (plugin == nullptr)
    {
        g.setColour (Palette::emptySlot);
        g.fillRoundedRectangle (area, corner);
        return;
    }

    g.setColour (isBeingEdited ? Palette::low.brighter (0.4f) : Palette::accent);
    g.fillRoundedRectangle (area, corner);

    const auto text = plugin->typeName == OnLoadTrigger::typeNameText ? juce::String ("TR") : plugin->typeName;
    // The name shrinks to fit a narrow slot rather than losing its end.
    auto font = Fonts::bold (0.58f * (float) getHeight());
    const auto room = area.getWidth() - 0.25f * area.getHeight();
    const auto width = font.getStringWidthFloat (text);
    if (width > room && room > 0.0f)
        font = Fonts::bold (font.getHeight() * room / width);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, true);
}
