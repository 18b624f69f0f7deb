#pragma once

#include "looks/MenuSwitchLAF.h"
#include "looks/PowerButtonLAF.h"
#include "settings/StatusNotice.h"
#include "settings/SwitchesModel.h"
#include "update/UpdateNotice.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The bar along the top of the window: the power switch, "Bypass", the "Orchestrate" /
    "Perform" page switch, "Settings", the update notice and under it the status notice.

    Every switch is a view of the switches model: a click changes the model (with
    notification, so the click's handling runs), and the buttons follow the model whoever
    changed it (the remote, a shortcut, an overlay). Message thread. */
class MenuBar : public juce::Component, private SwitchesModel::Listener
{
public:
    /** Where each switch goes in a bar of the given size. */
    struct Geometry
    {
        juce::Rectangle<float> power, bypass, orchestrate, perform, settings, updateNotice, statusNotice, pageStrip;
    };
    static Geometry layoutFor (float width, float height);

    MenuBar (SwitchesModel& switches, UpdateChecker& updateChecker);
    ~MenuBar() override;

    juce::ToggleButton& getPowerButton() noexcept { return power; }
    juce::ToggleButton& getBypassButton() noexcept { return bypass; }
    juce::ToggleButton& getOrchestrateButton() noexcept { return orchestrate; }
    juce::ToggleButton& getPerformButton() noexcept { return perform; }
    juce::ToggleButton& getSettingsButton() noexcept { return settings; }
    UpdateNotice& getUpdateNotice() noexcept { return updateNotice; }
    /** What the program cannot do now (no JACK server, no remote), for the window to set. */
    StatusNotice& getStatusNotice() noexcept { return statusNotice; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void switchesChanged() override;

    SwitchesModel& switches;
    PowerButtonLAF powerLook;
    ImageSwitchLAF bypassLook { "Bypass", EmbeddedImages::Id::iconBypassOn, EmbeddedImages::Id::iconBypassOff };
    PageSwitchLAF orchestrateLook { "Orchestrate", 0.06f };
    PageSwitchLAF performLook { "Perform", 0.08f };
    ImageSwitchLAF settingsLook { "Settings", EmbeddedImages::Id::iconSettings, EmbeddedImages::Id::iconSettings };

    juce::ToggleButton power, bypass { "Bypass" }, orchestrate { "Orchestrate" }, perform { "Perform" }, settings { "Settings" };
    UpdateNotice updateNotice;
    StatusNotice statusNotice;
    juce::Rectangle<float> pageStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};
