#pragma once

#include "plugins/PluginEditor.h"

/** The area of the main window in which an open plugin editor is shown. It does not own the
    editor (the editor host does); it centres it, as tall as fits, at the width its kind
    asks for (PluginEditor::widthPerHeight). Clicks on its empty area pass through.
    Message thread. */
class PluginContainer : public juce::Component
{
public:
    PluginContainer();

    /** Adds the editor and lays it out. */
    void show (PluginEditor& editor);
    /** Takes the editor out when it is shown here; false when it is not. */
    bool remove (PluginEditor* editor);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginContainer)
};
