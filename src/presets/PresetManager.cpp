/*
 * Carries out the preset menu's file work for the matrix model. Loading reads a file through the
 * XML loader, clears the model and applies the document, then notifies both the menu and the
 * model; saving builds the document from the model and writes it atomically. The name, summary and
 * path change only through a load, a restore or a new set-up, so the save commands load the
 * written file again to make them follow it. Questions go through the replaceable hooks, and an
 * unset hook acts as a cancel.
 */
#include "presets/PresetManager.h"

#include "PartivoxBinaryData.h"
#include "files/AtomicFile.h"
#include "files/DataFolder.h"
#include "files/SafeXml.h"
#include "presets/PresetIds.h"

#include <iostream>

namespace
{
juce::Array<juce::File> xmlFilesUnder (const juce::File& folder)
{
    // The search is recursive, so presets moved into sub-folders still count as present.
    return folder.findChildFiles (juce::File::findFiles, true, "*.xml");
}
} // namespace

juce::File PresetManager::getDataFolder() { return DataFolder::get(); }

juce::File PresetManager::getPresetsFolder() { return getDataFolder().getChildFile ("Presets"); }
juce::File PresetManager::getFactoryPresetsFolder() { return getPresetsFolder().getChildFile ("Factory Presets"); }

void PresetManager::installFactoryPresets()
{
    const auto folder = getFactoryPresetsFolder();
    juce::StringArray present;
    if (folder.isDirectory())
    {
        // Leftover files are cleared before the folder is scanned.
        AtomicFile::removeLeftovers (folder);
        for (const auto& f : xmlFilesUnder (folder))
            present.add (f.getFileName());
    }

    for (int i = 0; i < PartivoxBinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName = PartivoxBinaryData::originalFilenames[i];
        // Only resources whose original name contains "xml" are presets; a name already present
        // anywhere below the folder is skipped, while a deleted factory preset is written again.
        if (! fileName.contains ("xml") || present.contains (fileName))
            continue;
        int size = 0;
        const auto* data = PartivoxBinaryData::getNamedResource (PartivoxBinaryData::namedResourceList[i], size);
        // The folder is created only when a file is about to be written.
        folder.createDirectory();
        AtomicFile::write (folder.getChildFile (fileName), juce::MemoryBlock (data, (size_t) size));
    }
}

PresetManager::PresetManager (MatrixModel& m, PluginContext context) : matrix (m), pluginContext (context)
{
    installFactoryPresets();
    const auto presetsFolder = getPresetsFolder();
    presetsFolder.createDirectory();
    AtomicFile::removeLeftovers (presetsFolder);
}

PresetManager::~PresetManager() = default;

void PresetManager::currentPresetChanged()
{
    if (onCurrentPresetChanged != nullptr)
        onCurrentPresetChanged();
}

juce::String PresetManager::loadPreset (const juce::String& path)
{
    juce::File file;
    // A relative path is ignored and treated like an empty one, which leads to asking for a file.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        file = juce::File (path);

    // Cleared before asking, so a cancelled or unparsable load reads as failed.
    lastLoadSucceeded = false;
    if (! file.existsAsFile())
    {
        file = chooseFileToOpen != nullptr ? chooseFileToOpen() : juce::File();
        if (file == juce::File())
            return {};
    }

    if (auto xml = SafeXml::load (file))
    {
        lastLoadSucceeded = true;
        // A file that does not parse skips this and leaves the model untouched, but the
        // notifications below still run and the path is still returned.
        applyTree (juce::ValueTree::fromXml (*xml), file.getFullPathName());
    }

    currentPresetChanged();
    if (matrix.onStateChanged != nullptr)
        matrix.onStateChanged();
    return file.getFullPathName();
}

void PresetManager::applyTree (const juce::ValueTree& tree, const juce::String& path)
{
    // The model is cleared first because loadStateFromTree expects an empty model and sets only
    // what the document holds.
    matrix.clear();
    currentPath = path;
    PresetDocument::loadStateFromTree (tree, matrix, &pluginContext);
    // Uses the model's voice count after loading rather than the document's own value.
    summary = PresetDocument::summaryOf (tree, matrix.getNumActiveVoices());
    currentName = path.isNotEmpty() ? juce::File (path).getFileNameWithoutExtension() : juce::String();
}

void PresetManager::restoreState (const juce::ValueTree& tree, const juce::String& path)
{
    applyTree (tree, path);
    currentPresetChanged();
    if (matrix.onStateChanged != nullptr)
        matrix.onStateChanged();
}

juce::ValueTree PresetManager::getStateTree() const
{
    return PresetDocument::saveStateToTree (matrix, currentName);
}

juce::String PresetManager::savePreset (const juce::String& path)
{
    juce::File file;
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        file = juce::File (path);

    if (! file.existsAsFile())
    {
        file = chooseFileToSave != nullptr ? chooseFileToSave() : juce::File();
        if (file == juce::File())
            return {};
    }

    // The document is named after the target file, not after the current name.
    const auto tree = PresetDocument::saveStateToTree (matrix, file.getFileNameWithoutExtension());
    // A chooser may point into a folder that does not exist yet.
    file.getParentDirectory().createDirectory();
    const auto written = AtomicFile::save (file, PresetDocument::toXmlText (tree));
    if (written.failed())
    {
        std::cerr << "Partivox: the preset was not saved: " << written.getErrorMessage() << std::endl;
        if (onWriteFailed != nullptr)
            onWriteFailed (written.getErrorMessage());
        return {};
    }
    return file.getFullPathName();
}

void PresetManager::setNew()
{
    if (confirmNew == nullptr || ! confirmNew())
        return;
    matrix.clear();
    currentName.clear();
    summary.clear();
    currentPresetChanged();
}

void PresetManager::saveOverwrite()
{
    const juce::File file (currentPath);
    if (confirmOverwrite == nullptr || ! confirmOverwrite (file.getFileName()))
        return;
    // Reloaded only after a successful write, so name, summary and path follow the written file.
    if (savePreset (currentPath).isNotEmpty())
        loadPreset (currentPath);
}

void PresetManager::save()
{
    if (currentPath.isNotEmpty() && juce::File (currentPath).existsAsFile())
        saveOverwrite();
    else
        saveAs();
}

void PresetManager::saveAs()
{
    const auto written = savePreset ({});
    // Empty when cancelled or failed; loading an empty path would ask for a file again, so it is
    // skipped.
    if (written.isNotEmpty() && juce::File (written).existsAsFile())
        loadPreset (written);
}

void PresetManager::revealPresetsFolder()
{
    getPresetsFolder().revealToUser();
}

std::optional<PresetSummary> PresetManager::readSummary (const juce::File& file)
{
    auto xml = SafeXml::load (file);
    if (xml == nullptr)
        return std::nullopt;

    const auto tree = juce::ValueTree::fromXml (*xml);
    const auto props = tree.getChildWithName (PresetIds::properties);
    auto flag = [&props] (const juce::Identifier& id) { return PresetDocument::parseBool (props.getProperty (id).toString()); };

    PresetSummary summary;
    // The voice count is clamped to 0..numVoices: "99" gives numVoices and unreadable text gives
    // 0.
    summary.numActiveVoices = juce::jlimit (0, MatrixModel::numVoices,
                                            PresetDocument::parseInt (props.getProperty (PresetIds::numActiveVoices).toString()));
    summary.lowerSplitActive = flag (PresetIds::lowerSplitActive);
    summary.upperSplitActive = flag (PresetIds::upperSplitActive);
    const auto names = tree.getChildWithName (PresetIds::instrumentNames);
    for (int r = 0; r < MatrixModel::numRows; ++r)
        summary.instrumentNames.add (names.getProperty (PresetIds::name (r)).toString());
    return summary;
}
