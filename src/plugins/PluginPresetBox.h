#pragma once

#include "looks/PluginPresetBoxLAF.h"
#include "plugins/PluginPresetFolder.h"
#include "plugins/RowPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The preset list in a Repeater's or an OnLoad trigger's editor: "<Save as new preset...>"
    followed by the saved files of that plugin kind. Choosing a file applies it to the
    plugin by position (whatever kind of plugin wrote it); the save item asks for a file in
    the presets folder and stores the plugin's current settings there.

    The box is made with its editor, so it lists the folder as it is when the editor opens
    (and makes the folder when there is none yet). The name it shows, of the preset last
    loaded or saved, is kept by the plugin. Message thread only. */
class PluginPresetBox : public juce::Component, private juce::ComboBox::Listener
{
public:
    static constexpr int saveItemId = 1;

    PluginPresetBox (RowPlugin& plugin, const juce::String& folderName);
    ~PluginPresetBox() override;

    /** Lists the folder again. */
    void refreshPresetList();

    /** Applies a preset file to the plugin; false (and the plugin unchanged) when the file
        is missing, too large or not valid XML. */
    bool loadPresetFile (const juce::String& path);

    /** Saves the plugin's settings under a typed name in the presets folder, lists the new
        file and reads it back into the plugin, as saving from the list does. Refuses names
        that are paths and names that exist. */
    bool saveAs (const juce::String& name, SafeFileName::Verdict* reason = nullptr);

    /** The name of the preset last loaded or saved for this plugin; empty shows "Untitled". */
    const juce::String& getDisplayedName() const noexcept { return plugin.getPluginPresetName(); }
    const juce::StringArray& getFilePaths() const noexcept { return filePaths; }
    const PluginPresetFolder& getFolder() const noexcept { return folder; }
    juce::ComboBox& getBox() noexcept { return box; }

    void resized() override { box.setBounds (getLocalBounds()); }

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void chooseFileAndSave();
    void chosen (const juce::File& file);
    void savedTo (const juce::File& file);
    void setDisplayedName (const juce::String& name);
    static juce::String refusalText (SafeFileName::Verdict verdict, const juce::String& name);

    RowPlugin& plugin;
    PluginPresetFolder folder;
    PluginPresetBoxLAF boxLAF;
    juce::ComboBox box;
    juce::StringArray filePaths;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetBox)
};
