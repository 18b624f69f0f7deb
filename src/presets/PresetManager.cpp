#include "presets/PresetManager.h"

#include "PartivoxBinaryData.h"
#include "files/AtomicFile.h"
#include "files/DataFolder.h"
#include "files/SafeXml.h"
#include "presets/PresetIds.h"

namespace
{
juce::Array<juce::File> xmlFilesUnder (const juce::File& folder)
{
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
        AtomicFile::removeLeftovers (folder);
        for (const auto& f : xmlFilesUnder (folder))
            present.add (f.getFileName());
    }

    for (int i = 0; i < PartivoxBinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName = PartivoxBinaryData::originalFilenames[i];
        if (! fileName.contains ("xml") || present.contains (fileName))
            continue;
        int size = 0;
        const auto* data = PartivoxBinaryData::getNamedResource (PartivoxBinaryData::namedResourceList[i], size);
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
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        file = juce::File (path);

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
        const auto tree = juce::ValueTree::fromXml (*xml);
        matrix.clear();
        currentPath = file.getFullPathName();
        PresetDocument::loadStateFromTree (tree, matrix, &pluginContext);
        summary = PresetDocument::summaryOf (tree, matrix.getNumActiveVoices());
        currentName = file.getFileNameWithoutExtension();
    }

    currentPresetChanged();
    if (matrix.onStateChanged != nullptr)
        matrix.onStateChanged();
    return file.getFullPathName();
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

    const auto tree = PresetDocument::saveStateToTree (matrix, file.getFileNameWithoutExtension());
    file.getParentDirectory().createDirectory();
    AtomicFile::write (file, PresetDocument::toXmlText (tree));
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
    savePreset (currentPath);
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
    summary.numActiveVoices = juce::jlimit (0, MatrixModel::numVoices,
                                            PresetDocument::parseInt (props.getProperty (PresetIds::numActiveVoices).toString()));
    summary.lowerSplitActive = flag (PresetIds::lowerSplitActive);
    summary.upperSplitActive = flag (PresetIds::upperSplitActive);
    const auto names = tree.getChildWithName (PresetIds::instrumentNames);
    for (int r = 0; r < MatrixModel::numRows; ++r)
        summary.instrumentNames.add (names.getProperty (PresetIds::name (r)).toString());
    return summary;
}
