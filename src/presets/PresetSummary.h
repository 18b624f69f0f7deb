#pragma once

#include <juce_core/juce_core.h>

/** What a quick-load slot shows of a preset file: its voice set-up and the rows' instruments. */
struct PresetSummary
{
    int numActiveVoices = 0;
    bool lowerSplitActive = false;
    bool upperSplitActive = false;
    /** The rows' instrument names in the order the file stores them, empty ones included. */
    juce::StringArray instrumentNames;
};
