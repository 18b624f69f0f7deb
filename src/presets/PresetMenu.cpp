/*
 * Puts the preset commands in one combo box whose face shows the current preset's name and summary
 * through look-and-feel properties. The manager's change hook keeps that face up to date, and each
 * chosen item runs one manager command.
 */
#include "presets/PresetMenu.h"

PresetMenu::PresetMenu (PresetManager& m) : manager (m)
{
    setName ("PresetMenu");
    box.setTextWhenNothingSelected ("Presets");
    box.addItem ("New", newItem);
    box.addSeparator();
    box.addItem ("Open", openItem);
    box.addItem ("Save", saveItem);
    box.addItem ("Save as", saveAsItem);
    box.addSeparator();
    box.addItem ("Manage", manageItem);
    box.setLookAndFeel (&look);
    box.onChange = [this] { itemChosen(); };
    addAndMakeVisible (box);

    // The hook is taken over here and cleared in the destructor so the manager never calls a
    // deleted menu.
    manager.onCurrentPresetChanged = [this] { showCurrentPreset(); };
    showCurrentPreset();
}

PresetMenu::~PresetMenu()
{
    manager.onCurrentPresetChanged = nullptr;
    // Detached before the member look-and-feel is destroyed.
    box.setLookAndFeel (nullptr);
}

void PresetMenu::resized()
{
    box.setBounds (getLocalBounds());
}

void PresetMenu::showCurrentPreset()
{
    auto& props = box.getProperties();
    props.set (PresetComboboxLAF::presetNameProperty, manager.getCurrentName());
    props.set (PresetComboboxLAF::presetSummaryProperty, manager.getSummary());
    box.repaint();
}

void PresetMenu::itemChosen()
{
    const auto chosen = box.getSelectedId();
    if (chosen == 0)
        return;
    // The box never keeps a selection: it shows the preset's name.
    box.setSelectedId (0, juce::dontSendNotification);

    // The reset above lets the same item be chosen again, since onChange fires only when the
    // selection changes; not notifying keeps itemChosen from running again.
    switch (chosen)
    {
        case newItem: manager.setNew(); break;
        case openItem: manager.loadPreset ({}); break;
        case saveItem: manager.save(); break;
        case saveAsItem: manager.saveAs(); break;
        case manageItem: manager.revealPresetsFolder(); break;
        default: break;
    }
}
