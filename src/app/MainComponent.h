#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainWindowCoverMask.h"
#include "app/PartivoxCore.h"
#include "app/StateOverlay.h"

/** The window's content: owns the program's core and the views over it, lays them out and
    paints the background. */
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

    /** Sizes the window from fractions of the main display's usable area; fractions that
        are not above 0 change nothing. */
    void setCurrentWindowSize (float fractionX, float fractionY);

    PartivoxCore& getCore() noexcept { return core; }

private:
    void showSwitchState (bool powerOn, bool bypassOn);
    juce::Rectangle<int> getDisplayArea() const;

    PartivoxCore core;
    bool limitsSet = false;
    MainWindowCoverMask coverMask;
    BypassOverlay bypassOverlay;
    OffOverlay offOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
