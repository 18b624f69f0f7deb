/*
 * Declares the trigger's editor, which owns one row editor per settings row and a preset box, and
 * hands its base a width-per-height ratio of 1.5.
 */
#pragma once

#include "plugins/OnLoadRowEditor.h"
#include "plugins/OnLoadTrigger.h"
#include "plugins/PluginEditor.h"
#include "plugins/PluginPresetBox.h"

#include <array>
#include <memory>

/** The OnLoad trigger's editor: its eight rows and the plugin preset box. Message thread. */
class OnLoadEditor : public PluginEditor
{
public:
    static constexpr float widthPerHeightRatio = 1.5f;

    explicit OnLoadEditor (OnLoadTrigger& trigger);

    void showSettings() override;

    OnLoadRowEditor& getRow (int i) { return *rows[(size_t) i]; }
    PluginPresetBox& getPresets() noexcept { return presets; }

private:
    void paintBody (juce::Graphics&) override;
    void layOut() override;

    OnLoadTrigger& trigger;
    /* Sized from OnLoadSettings::numRows, so there is one row editor per settings row. */
    std::array<std::unique_ptr<OnLoadRowEditor>, OnLoadSettings::numRows> rows;
    PluginPresetBox presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnLoadEditor)
};
