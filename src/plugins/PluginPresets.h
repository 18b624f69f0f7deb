#pragma once

#include "looks/PluginPresetBoxLAF.h"
#include "plugins/PluginPresetFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The preset list in a Repeater's or an OnLoad plugin's editor: "<Save as new preset...>"
    followed by the saved files of that plugin kind. Choosing a file applies it to the
    plugin by position (whatever kind of plugin wrote it); the save item asks for a file in
    the presets folder and stores the plugin's current settings there.

    T provides getParams() and setParams(ParamList&). Message thread only. */
template <typename T>
class PluginPresets : public juce::Component, private juce::ComboBox::Listener
{
public:
    static constexpr int saveItemId = 1;

    PluginPresets (T& p, const juce::String& folderName) : plugin (p), folder (folderName)
    {
        setName ("PresetsComponent");
        box.setLookAndFeel (&boxLAF);
        box.setTextWhenNothingSelected ("Presets");
        box.addListener (this);
        addAndMakeVisible (box);
        refreshPresetList();
    }

    ~PluginPresets() override
    {
        box.removeListener (this);
        box.setLookAndFeel (nullptr);
    }

    void refreshPresetList()
    {
        box.clear (juce::sendNotificationAsync);
        filePaths.clear();
        box.addItem ("<Save as new preset...>", saveItemId);

        for (const auto& file : folder.listFiles())
        {
            box.addItem (file.getFileNameWithoutExtension(), saveItemId + 1 + filePaths.size());
            filePaths.add (file.getFullPathName());
        }
        repaint();
    }

    /** Applies a preset file to the plugin; false (and the plugin unchanged) when the file
        is missing, too large or not valid XML. */
    bool loadPresetFile (const juce::String& path)
    {
        if (! juce::File::isAbsolutePath (path))
            return false;
        auto params = PluginPresetFolder::readFile (juce::File (path));
        if (! params.has_value())
            return false;
        plugin.setParams (*params);
        return true;
    }

    /** Saves the plugin's settings under a typed name in the presets folder, lists the new
        file and reads it back into the plugin, as saving from the list does. Refuses names
        that are paths and names that exist. */
    bool saveAs (const juce::String& name, SafeFileName::Verdict* reason = nullptr)
    {
        auto verdict = SafeFileName::Verdict::ok;
        const auto file = folder.saveAs (name, plugin.getParams(), verdict);
        if (reason != nullptr)
            *reason = verdict;
        if (file == juce::File())
            return false;
        savedTo (file);
        return true;
    }

    /** The name of the preset last loaded or saved from this list; empty shows "Untitled". */
    const juce::String& getDisplayedName() const noexcept { return boxLAF.displayedName; }
    const juce::StringArray& getFilePaths() const noexcept { return filePaths; }
    const PluginPresetFolder& getFolder() const noexcept { return folder; }
    juce::ComboBox& getBox() noexcept { return box; }

    void resized() override { box.setBounds (getLocalBounds()); }

private:
    void comboBoxChanged (juce::ComboBox*) override
    {
        const auto index = box.getSelectedItemIndex();
        if (index < 0)
            return;

        if (index == 0)
            chooseFileAndSave();
        else
        {
            const auto path = filePaths[index - 1];
            // A file that could not be applied does not become the shown preset.
            if (loadPresetFile (path))
                setDisplayedName (juce::File (path).getFileNameWithoutExtension());
        }

        box.setSelectedId (0, juce::sendNotificationAsync);
    }

    void chooseFileAndSave()
    {
        // Overwriting is refused anyway, so the chooser does not offer it.
        chooser = std::make_unique<juce::FileChooser> ("Save Preset As...", folder.getFolder(), "*.xml", true);
        juce::Component::SafePointer<PluginPresets> safe (this);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe] (const juce::FileChooser& fc) {
                                  if (safe != nullptr)
                                      safe->chosen (fc.getResult());
                              });
    }

    void chosen (const juce::File& file)
    {
        if (file == juce::File())
        {
            setDisplayedName ({});
            return;
        }

        auto verdict = SafeFileName::Verdict::ok;
        const auto saved = folder.saveTo (file, plugin.getParams(), verdict);
        if (saved == juce::File())
        {
            setDisplayedName ({});
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved",
                                                    refusalText (verdict, file.getFileName()));
            return;
        }
        savedTo (saved);
    }

    void savedTo (const juce::File& file)
    {
        refreshPresetList();
        loadPresetFile (file.getFullPathName());
        setDisplayedName (file.getFileNameWithoutExtension());
    }

    void setDisplayedName (const juce::String& name)
    {
        boxLAF.displayedName = name;
        box.repaint();
    }

    static juce::String refusalText (SafeFileName::Verdict verdict, const juce::String& name)
    {
        switch (verdict)
        {
            case SafeFileName::Verdict::exists:
                return "A preset called \"" + name + "\" already exists. Please choose another name.";
            case SafeFileName::Verdict::outsideFolder:
                return "Presets can only be saved in the presets folder or its subfolders.";
            case SafeFileName::Verdict::ok:
                return "The file could not be written.";
            case SafeFileName::Verdict::empty:
            case SafeFileName::Verdict::tooLong:
            case SafeFileName::Verdict::separator:
            case SafeFileName::Verdict::parentReference:
            case SafeFileName::Verdict::hidden:
            case SafeFileName::Verdict::controlCharacter:
                break;
        }
        return "\"" + name + "\" cannot be used as a preset name.";
    }

    T& plugin;
    PluginPresetFolder folder;
    PluginPresetBoxLAF boxLAF;
    juce::ComboBox box;
    juce::StringArray filePaths;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresets)
};
