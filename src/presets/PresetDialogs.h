#pragma once

#include "looks/YesNoDialog.h"

/** A yes/no question of two centred lines above the buttons. */
class TwoLineQuestion : public YesNoDialog
{
public:
    TwoLineQuestion (juce::String first, juce::String second);

protected:
    void paintMessage (juce::Graphics&) override;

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
