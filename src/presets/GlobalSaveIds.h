#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Element and attribute names of the global settings file. */
namespace GlobalSaveIds
{
inline const juce::Identifier root ("GlobalSaveTree");
inline const juce::Identifier activeInputs ("MidiInputSelector_ActiveInputs");
inline const juce::Identifier loopBackState ("LoopBackState");
inline const juce::Identifier state ("State");
inline const juce::Identifier humanizerSettings ("HumanizerSettings");
inline const juce::Identifier noteTiming ("NoteTiming");
inline const juce::Identifier noteVelo ("NoteVelo");
inline const juce::Identifier ccTiming ("CCTiming");
inline const juce::Identifier ccValue ("CCValue");
inline const juce::Identifier polySettings ("PolySettings");
inline const juce::Identifier waitTime ("WaitTime");
inline const juce::Identifier memoryResetTime ("MemoryResetTime");
inline const juce::Identifier zoomSettings ("ZoomSettings");
inline const juce::Identifier zoom ("Zoom");
inline const juce::Identifier windowSizeX ("WindowSizeX");
inline const juce::Identifier windowSizeY ("WindowSizeY");
inline const juce::Identifier quickLoadPresets ("QuickLoadPresets");
inline const juce::Identifier partiRemote ("PartiRemote");
inline const juce::Identifier currentPort ("CurrentPort");
// The browser remote: its switch (State) and port, in an element that older builds ignore.
inline const juce::Identifier webRemote ("WebRemote");
inline const juce::Identifier port ("Port");

inline juce::Identifier input (int i) { return "Input_" + juce::String (i); }
inline juce::Identifier quickLoadPreset (int i) { return "QLP_" + juce::String (i); }
} // namespace GlobalSaveIds

/** The current set-up, kept beside the global settings: the matrix as a preset document,
    with the selected slot and the file it was loaded from. */
namespace CurrentSetupIds
{
inline const juce::Identifier root ("CurrentSetup");
inline const juce::Identifier selectedSlot ("SelectedSlot");
inline const juce::Identifier presetPath ("PresetPath");
} // namespace CurrentSetupIds
