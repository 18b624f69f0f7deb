#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The dimmed layer over the main window while a plugin editor is open; a click on it
    closes the editor. Message thread. */
class PluginBackgroundOverlay : public juce::Component
{
public:
    PluginBackgroundOverlay();

    /** Called on a mouse-up anywhere on the layer. It may delete the layer. */
    std::function<void()> onMouseUp;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginBackgroundOverlay)
};
