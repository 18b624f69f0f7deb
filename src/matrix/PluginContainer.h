#pragma once

#include "plugins/Plugin.h"

/** The area of the main window in which an open plugin editor is shown. It does not own the
    editor (the plugin belongs to its slot); it centres it, as tall as fits, at the width
    its kind asks for. Clicks on its empty area pass through. Message thread. */
class PluginContainer : public juce::Component
{
public:
    PluginContainer();

    /** Width of a plugin's editor per unit of height: 1.63 for the Transposer, 1.2 for the
        Repeater, 1.5 for the OnLoad plugin. */
    static float widthPerHeight (const Plugin& plugin);

    /** Adds the editor and lays it out. */
    void show (Plugin& plugin);
    /** Takes the editor out when it is shown here; false when it is not. */
    bool remove (Plugin* plugin);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginContainer)
};
