#pragma once

#include "presets/PresetSummary.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** The preset manager's operations that the quick-load slots use. The owner installs them
    once the preset manager exists; an operation that is not installed counts as failed or
    cancelled. All are called on the message thread. */
struct QuickLoadServices
{
    /** Loads the given preset file into the set-up; false when it could not be loaded. */
    std::function<bool (const juce::File&)> loadPreset;

    /** Asks the user for a preset, loads it and returns the file loaded (File() when cancelled). */
    std::function<juce::File()> chooseAndLoadPreset;

    /** Saves the current set-up under a name the user picks; returns the file written
        (File() when cancelled). */
    std::function<juce::File()> saveNewPreset;

    /** Reads the summary of a preset file; nothing when the file does not parse. */
    std::function<std::optional<PresetSummary> (const juce::File&)> readSummary;
};
