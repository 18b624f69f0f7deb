#pragma once

#include "looks/YesNoDialog.h"

/** A yes/no question of two centred lines above the buttons. */
class TwoLineQuestion : public YesNoDialog
{
public:
    TwoLineQuestion (juce::String first, juce::String second);

protected:
    void paintQuestion (juce::Graphics&) override;

private:
    const juce::String firstLine, secondLine;
};

/** "Create a new, empty preset?" */
class NewPresetDialog : public TwoLineQuestion
{
public:
    NewPresetDialog();
};

/** "Do you really want to overwrite <file> ?" */
class SaveOverwriteDialog : public TwoLineQuestion
{
public:
    explicit SaveOverwriteDialog (const juce::String& fileName);
};

class PresetManager;

/** The preset manager's real dialogs: the system's file choosers in the presets folder and
    the two questions, centred on a component of the window (nullptr: the screen). */
namespace PresetDialogs
{
void install (PresetManager& manager, juce::Component* centreAround);
}
