/*
 * Drives a preset combo box: item 0 saves, the rest load the files a PluginPresetFolder lists, in
 * the order kept in filePaths. Loading hands a file's parameters to the plugin only when the read
 * succeeds. Saving, by typed name or through an asynchronous file chooser, writes via the folder,
 * then relists and reads the new file back. The shown name lives on the plugin and is mirrored
 * into the box's look-and-feel.
 */
#include "plugins/PluginPresetBox.h"

PluginPresetBox::PluginPresetBox (RowPlugin& p, const juce::String& folderName) : plugin (p), folder (folderName)
{
    setName ("PresetsComponent");
    // Starts with the name the plugin already keeps, so a reopened editor shows the same preset.
    boxLAF.displayedName = plugin.getPluginPresetName();
    box.setLookAndFeel (&boxLAF);
    box.setTextWhenNothingSelected ("Presets");
    box.addListener (this);
    addAndMakeVisible (box);
    refreshPresetList();
}

PluginPresetBox::~PluginPresetBox()
{
    box.removeListener (this);
    box.setLookAndFeel (nullptr);
}

void PluginPresetBox::refreshPresetList()
{
    box.clear (juce::sendNotificationAsync);
    filePaths.clear();
    box.addItem ("<Save as new preset...>", saveItemId);

    for (const auto& file : folder.listFiles())
    {
        // IDs run from 2, index i+1 in the box: the third file gets ID 4, index 3 and
        // filePaths[2].
        box.addItem (file.getFileNameWithoutExtension(), saveItemId + 1 + filePaths.size());
        filePaths.add (file.getFullPathName());
    }
    repaint();
}

bool PluginPresetBox::loadPresetFile (const juce::String& path)
{
    // juce::File needs an absolute path, so a relative one is refused before one is built.
    if (! juce::File::isAbsolutePath (path))
        return false;
    auto params = PluginPresetFolder::readFile (juce::File (path));
    if (! params.has_value())
        return false;
    plugin.setParams (*params);
    return true;
}

bool PluginPresetBox::saveAs (const juce::String& name, SafeFileName::Verdict* reason)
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

void PluginPresetBox::comboBoxChanged (juce::ComboBox*)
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

    // The asynchronous reset lets the same entry be chosen again; the notification it sends
    // returns at the index check.
    box.setSelectedId (0, juce::sendNotificationAsync);
}

void PluginPresetBox::chooseFileAndSave()
{
    // Overwriting is refused anyway, so the chooser does not offer it.
    chooser = std::make_unique<juce::FileChooser> ("Save Preset As...", folder.getFolder(), "*.xml", true);
    // The chooser calls back later; the pointer is null if the box is gone by then.
    juce::Component::SafePointer<PluginPresetBox> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc) {
                              if (safe != nullptr)
                                  safe->chosen (fc.getResult());
                          });
}

void PluginPresetBox::chosen (const juce::File& file)
{
    // An empty result means the chooser was cancelled.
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
        const auto& problem = folder.getLastWriteProblem();
        // A failed write under an acceptable name shows the folder's problem text when it has one.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved",
                                                verdict == SafeFileName::Verdict::ok && problem.isNotEmpty()
                                                    ? problem
                                                    : refusalText (verdict, file.getFileName()));
        return;
    }
    savedTo (saved);
}

void PluginPresetBox::savedTo (const juce::File& file)
{
    // Listed first, then read back so the plugin holds exactly what was stored.
    refreshPresetList();
    loadPresetFile (file.getFullPathName());
    setDisplayedName (file.getFileNameWithoutExtension());
}

void PluginPresetBox::setDisplayedName (const juce::String& name)
{
    // Kept on the plugin and copied to the look-and-feel that draws it.
    plugin.setPluginPresetName (name);
    boxLAF.displayedName = name;
    box.repaint();
}

juce::String PluginPresetBox::refusalText (SafeFileName::Verdict verdict, const juce::String& name)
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
    // Every name-rule verdict shares this text.
    return "\"" + name + "\" cannot be used as a preset name.";
}
