#pragma once

#include "plugins/Plugin.h"

#include <functional>

/** The dimmed layer over the main window while a plugin editor is open; a click on it
    closes the editor. Message thread. */
class PluginBackgroundOverlay : public juce::Component
{
public:
    explicit PluginBackgroundOverlay (Plugin* plugin);

    /** Called on a mouse-up anywhere on the layer. It may delete the layer. */
    std::function<void()> onMouseUp;

    /** The plugin whose editor is open, or nullptr once that plugin is gone. */
    Plugin* getPlugin() const noexcept { return plugin.getComponent(); }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Component::SafePointer<Plugin> plugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBackgroundOverlay)
};
