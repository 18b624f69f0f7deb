#pragma once

#include "plugins/RowPlugin.h"
#include "files/SafeFileName.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/** The files behind a plugin preset list: one folder per plugin kind, each file a single
    "RepeaterParams" element whose attributes are a plugin's parameters in order.

    Files are written atomically and read through SafeXml. Message thread (the folder walk
    and the file access are quick, and nothing else writes these files). */
class PluginPresetFolder
{
public:
    /** At most this many files are listed. */
    static constexpr int maxListed = 1000;

    /** The folder for one plugin kind ("Repeater", "Trigger"); creates it, with any missing
        parents, when it does not exist (a failure leaves an empty list), and removes
        temporaries an interrupted save left behind. */
    explicit PluginPresetFolder (const juce::String& folderName);

    /** <data folder>/Plugins/<name>/Presets */
    static juce::File folderFor (const juce::String& folderName);

    const juce::File& getFolder() const noexcept { return folder; }

    /** The "*.xml" files in the folder and all its subfolders (links into a cycle are not
        followed), ordered by path so the order stays the same from one listing to the next. */
    juce::Array<juce::File> listFiles() const;

    static std::unique_ptr<juce::XmlElement> createDocument (const ParamList& params);
    /** Writes the document with the framework's default XML format, atomically. A failure
        names the file and says why, and is said on standard error too. */
    static juce::Result writeFile (const juce::File& file, const ParamList& params);
    /** The root element's attributes in document order, whatever the root is called;
        nothing for a missing, oversized or malformed file. */
    static std::optional<ParamList> readFile (const juce::File& file);

    /** Saves under a typed name directly inside the folder (".xml" added when missing).
        Refuses names that are paths or hidden, and names that exist. Returns the new file,
        or an empty one with the reason in verdict. */
    juce::File saveAs (const juce::String& name, const ParamList& params, SafeFileName::Verdict& verdict) const;

    /** Saves to a file picked in a file chooser: only inside the folder or one of its
        subfolders (created when missing), under a name the same rules accept, never over an
        existing file. */
    juce::File saveTo (const juce::File& chosen, const ParamList& params, SafeFileName::Verdict& verdict) const;

    /** Why the last save with an acceptable name could not be written; empty after one that
        was. Message thread. */
    const juce::String& getLastWriteProblem() const noexcept { return lastWriteProblem; }

private:
    /** Writes and keeps the problem, if any. */
    bool write (const juce::File& file, const ParamList& params) const;

    juce::File folder;
    mutable juce::String lastWriteProblem;
};
