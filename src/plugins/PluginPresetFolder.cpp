/*
 * Finds a plugin kind's presets folder under the data folder, lists its XML files and turns
 * parameter lists into a root element's attributes and back. Saves go only inside the folder,
 * under names SafeFileName accepts, through AtomicFile; both save paths return an empty File on
 * refusal or failure, with the reason in verdict or, for a failed write, in lastWriteProblem.
 */
#include "plugins/PluginPresetFolder.h"

#include "plugins/PluginDocumentIds.h"
#include "files/AtomicFile.h"
#include "files/DataFolder.h"
#include "files/SafeXml.h"

#include <iostream>

PluginPresetFolder::PluginPresetFolder (const juce::String& folderName) : folder (folderFor (folderName))
{
    // A failed creation is not reported; listFiles then returns nothing.
    if (! folder.isDirectory())
        folder.createDirectory();
    AtomicFile::removeLeftovers (folder);
}

juce::File PluginPresetFolder::folderFor (const juce::String& folderName)
{
    return DataFolder::get()
        .getChildFile ("Plugins")
        .getChildFile (folderName)
        .getChildFile ("Presets");
}

juce::Array<juce::File> PluginPresetFolder::listFiles() const
{
    juce::Array<juce::File> files;
    if (! folder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.xml", juce::File::findFiles,
                                                             juce::File::FollowSymlinks::noCycles))
    {
        files.add (entry.getFile());
        // The cap applies before sorting, so past maxListed the kept files follow the walk's
        // order, not path order.
        if (files.size() >= maxListed)
            break;
    }

    struct ByPath
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            // Natural order puts "2.xml" before "10.xml".
            return a.getFullPathName().compareNatural (b.getFullPathName());
        }
    } order;
    files.sort (order);
    return files;
}

std::unique_ptr<juce::XmlElement> PluginPresetFolder::createDocument (const ParamList& params)
{
    auto root = std::make_unique<juce::XmlElement> (PluginDocumentIds::presetRoot);
    for (const auto& [name, value] : params)
        root->setAttribute (juce::Identifier (name), value);
    return root;
}

juce::Result PluginPresetFolder::writeFile (const juce::File& file, const ParamList& params)
{
    const auto written = AtomicFile::save (file, createDocument (params)->toString());
    if (written.failed())
        std::cerr << "Partivox: the plugin preset was not saved: " << written.getErrorMessage() << std::endl;
    return written;
}

bool PluginPresetFolder::write (const juce::File& file, const ParamList& params) const
{
    const auto written = writeFile (file, params);
    // Set on every write, so a success clears it.
    lastWriteProblem = written.getErrorMessage();
    return written.wasOk();
}

std::optional<ParamList> PluginPresetFolder::readFile (const juce::File& file)
{
    const auto root = SafeXml::load (file);
    if (root == nullptr)
        return std::nullopt;

    ParamList params;
    // The root's name is not checked; attributes keep document order.
    params.reserve ((size_t) root->getNumAttributes());
    for (int i = 0; i < root->getNumAttributes(); ++i)
        params.emplace_back (root->getAttributeName (i), root->getAttributeValue (i));
    return params;
}

juce::File PluginPresetFolder::saveAs (const juce::String& name, const ParamList& params,
                                       SafeFileName::Verdict& verdict) const
{
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        // A folder that cannot be made is reported as outsideFolder.
        verdict = SafeFileName::Verdict::outsideFolder;
        return {};
    }

    const auto file = SafeFileName::resolve (folder, name, ".xml", verdict);
    if (file == juce::File() || ! write (file, params))
        return {};
    return file;
}

juce::File PluginPresetFolder::saveTo (const juce::File& chosen, const ParamList& params,
                                       SafeFileName::Verdict& verdict) const
{
    const auto parent = chosen.getParentDirectory();
    // Folder/Sub/a.xml passes; a file beside or above the folder is refused.
    if (parent != folder && ! parent.isAChildOf (folder))
    {
        verdict = SafeFileName::Verdict::outsideFolder;
        return {};
    }

    // The name is checked again against its own directory, which may be a subfolder.
    const auto file = SafeFileName::resolve (parent, chosen.getFileName(), ".xml", verdict);
    if (file == juce::File())
        return {};
    // A missing subfolder is created only after its name has passed.
    if (! parent.isDirectory() && ! parent.createDirectory())
        return {};
    if (! write (file, params))
        return {};
    return file;
}
