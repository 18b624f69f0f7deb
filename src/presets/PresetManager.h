#pragma once

#include "matrix/MatrixModel.h"
#include "presets/PresetDocument.h"
#include "presets/PresetSummary.h"

#include <functional>
#include <optional>

/** The preset files behind the preset menu: owns the preset folders, installs the
    factory presets, loads a preset file into the matrix, saves the matrix to a file,
    starts a new empty set-up, and knows the current preset's name and summary.

    It asks the user through four replaceable hooks (a file to open, a file to save, and
    two questions); the window installs real dialogs (see PresetDialogs), and without them
    every question counts as cancelled. Message thread. */
class PresetManager
{
public:
    /** Plugins that presets name are built on the context's queue. */
    PresetManager (MatrixModel& matrix, PluginContext pluginContext);
    ~PresetManager();

    /** The program's data folder of this run (DataFolder::get()). */
    static juce::File getDataFolder();
    static juce::File getPresetsFolder();
    static juce::File getFactoryPresetsFolder();

    /** Writes every factory preset whose file name is not yet found under the factory
        folder (sub-folders included); never changes an existing file. */
    static void installFactoryPresets();

    /** Loads a preset; an empty or vanished path asks for a file first. Returns the path
        loaded (or tried), empty when the user cancelled. A file that does not parse leaves
        the set-up as it was; the state-changed notification fires either way. */
    juce::String loadPreset (const juce::String& path);

    /** Saves the set-up; an empty or vanished path asks for a file first. Returns the path
        written, empty when the user cancelled or the file could not be written (which is
        said on standard error and to onWriteFailed; the file on disk stays as it was).
        Name, summary and path stay as they were. */
    juce::String savePreset (const juce::String& path);

    /** The set-up as a preset document, named after the current preset. */
    juce::ValueTree getStateTree() const;
    /** Makes a preset document the set-up, as if it had been loaded from path (which may
        be empty): for the set-up kept between runs. Notifies like a load. */
    void restoreState (const juce::ValueTree& presetTree, const juce::String& path);

    /** Asks, then clears the set-up; name and summary become empty, the path stays. */
    void setNew();

    /** Asks, then saves over the current file and loads it again. */
    void saveOverwrite();

    /** "Save": overwrite the current file when it exists, otherwise "Save as". */
    void save();
    /** "Save as": choose a file, save, and load it so the name follows the new file. */
    void saveAs();
    /** Shows the presets folder in the system's file browser. */
    void revealPresetsFolder();

    /** Whether the last loadPreset read its file (false when it did not parse or was cancelled). */
    bool didLastLoadSucceed() const noexcept { return lastLoadSucceeded; }

    const juce::String& getCurrentName() const noexcept { return currentName; }
    const juce::String& getSummary() const noexcept { return summary; }
    const juce::String& getCurrentPath() const noexcept { return currentPath; }

    /** The voice set-up and instrument names of a preset file, for the quick-load slots;
        nothing when the file does not parse. */
    static std::optional<PresetSummary> readSummary (const juce::File& file);

    /** The dialogs: a file to open or save (File() = cancelled), and the two questions
        (true = confirmed). Unset: cancelled. */
    std::function<juce::File()> chooseFileToOpen;
    std::function<juce::File()> chooseFileToSave;
    std::function<bool()> confirmNew;
    std::function<bool (const juce::String& fileName)> confirmOverwrite;

    /** A preset could not be written; the text names the file and says why (the window
        shows it to the person who saved). */
    std::function<void (const juce::String& problem)> onWriteFailed;

    /** The current preset's name or summary changed (the menu shows them). */
    std::function<void()> onCurrentPresetChanged;

private:
    void currentPresetChanged();
    /** The set-up from a parsed document, with the path and name it came from. */
    void applyTree (const juce::ValueTree& tree, const juce::String& path);

    MatrixModel& matrix;
    PluginContext pluginContext;
    juce::String currentName, summary, currentPath;
    bool lastLoadSucceeded = false;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
