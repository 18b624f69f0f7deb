#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainWindowCoverMask.h"

/** The window's content: owns every subsystem, lays the bands out and paints them. */
class MainComponent : public juce::Component
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows or hides the mask laid over everything while the quit question is open. */
    void setCoverMaskVisible (bool visible);
    bool isCoverMaskVisible() const { return coverMask.isVisible(); }

private:
    bool limitsSet = false;
    MainWindowCoverMask coverMask;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
