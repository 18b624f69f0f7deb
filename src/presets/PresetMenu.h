#pragma once

#include "looks/PresetComboboxLAF.h"
#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset menu of the main window: shows the current preset's name (and the voice
    summary) and offers New, Open, Save, Save as and Manage, each carried out by the preset
    manager. Message thread. */
class PresetMenu : public juce::Component
{
public:
    /** Menu item ids. */
    enum MenuItem
    {
        newItem = 1,
        openItem,
        saveItem,
        saveAsItem,
        manageItem
    };

    explicit PresetMenu (PresetManager& manager);
    ~PresetMenu() override;

    juce::ComboBox& getBox() noexcept { return box; }

    void resized() override;

private:
    void itemChosen();
    void showCurrentPreset();

    PresetManager& manager;
    PresetComboboxLAF look;
    juce::ComboBox box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenu)
};
