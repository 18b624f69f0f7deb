#pragma once

#include "plugins/PluginCloseButton.h"
#include "plugins/RowPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The frame every plugin editor shares: the rounded background, the close button and
    onClose. An editor shows its plugin's settings and changes them only through the
    plugin's setters; its widgets keep no value of their own (they are set from the plugin
    without notification and never read back). It listens to the plugin, so a change from
    elsewhere (a preset, the shared tempo) shows at once.

    An editor lives while it is open: the editor host makes one (PluginEditors::create) when
    the slot's editor opens and destroys it when it closes. Message thread. */
class PluginEditor : public juce::Component, protected RowPlugin::Listener
{
public:
    /** widthPerHeight: how wide the editor is per unit of height in the plugin container. */
    PluginEditor (RowPlugin& plugin, float widthPerHeight);
    ~PluginEditor() override;

    RowPlugin& getPlugin() const noexcept { return plugin; }
    const float widthPerHeight;

    /** Set by the editor host while the editor is open; the close button calls it. It may
        destroy the editor. */
    std::function<void()> onClose;

    /** Shows the plugin's current settings in the widgets. */
    virtual void showSettings() = 0;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void visibilityChanged() override { resized(); }
    void paint (juce::Graphics&) final;
    void resized() final { layOut(); }

protected:
    /** Draws the editor's body over the frame's background. */
    virtual void paintBody (juce::Graphics&) = 0;
    /** Places the children, the close button included. */
    virtual void layOut() = 0;

    void pluginSettingsChanged() override { showSettings(); }

    PluginCloseButton closeButton;

private:
    RowPlugin& plugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
