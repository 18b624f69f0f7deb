#pragma once

#include "looks/PresetComboboxLAF.h"
#include "matrix/MatrixModel.h"
#include "presets/PresetSummary.h"
#include "presets/PresetDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset manager behind the preset menu: owns the preset folders, installs the
    factory presets, loads a preset file into the matrix, saves the matrix to a file,
    starts a new empty set-up, and shows the current preset's name and summary.
    Everything runs on the message thread; the dialogs are modal. */
class PresetManager : public juce::Component
{
public:
    /** Menu item ids. */
    enum MenuItem
    {
        newItem = 1,
        openItem,
        saveItem,
        saveAsItem,
        manageItem
    };

    /** Plugins that presets name are built on the context's queue. */
    PresetManager (MatrixModel& matrix, PluginContext pluginContext);
    ~PresetManager() override;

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
        written, empty when the user cancelled. Name, summary and path stay as they were. */
    juce::String savePreset (const juce::String& path);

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

    /** The dialogs, replaceable for tests: a file to open or save (empty = cancelled), and
        the two questions (true = confirmed). */
    std::function<juce::File()> chooseFileToOpen;
    std::function<juce::File()> chooseFileToSave;
    std::function<bool()> confirmNew;
    std::function<bool (const juce::String& fileName)> confirmOverwrite;

    juce::ComboBox& getMenu() noexcept { return menu; }

    void resized() override;

private:
    void menuChosen();
    void showNameAndSummary();

    MatrixModel& matrix;
    PluginContext pluginContext;
    juce::ComboBox menu;
    PresetComboboxLAF menuLook;
    juce::String currentName, summary, currentPath;
    bool lastLoadSucceeded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
