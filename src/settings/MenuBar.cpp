/*
 * Builds the top bar's five toggle buttons, each with its own look, plus the update and status
 * notices, and lays them out from the bar's size alone. A click goes to the switches model and
 * never toggles a button directly. The model then calls switchesChanged, which sets every button's
 * state without notification, so the view never writes back into the model. The constructor calls
 * switchesChanged once so the buttons match the model from the start. layoutFor is static and
 * depends only on its arguments. resized copies its rectangles and keeps the page strip for paint.
 */
#include "settings/MenuBar.h"

#include "looks/Palette.h"

MenuBar::MenuBar (SwitchesModel& s, UpdateChecker& checker) : switches (s), updateNotice (checker)
{
    setName ("MenuBar");
    powerLook.setImage (EmbeddedImages::Id::iconPower);

    // Pairs each button with its look so one loop can set them all up; the destructor clears each
    // look again before the look members are destroyed.
    const std::pair<juce::ToggleButton*, juce::LookAndFeel*> looks[] = {
        { &power, &powerLook },
        { &bypass, &bypassLook },
        { &orchestrate, &orchestrateLook },
        { &perform, &performLook },
        { &settings, &settingsLook },
    };
    for (auto [button, look] : looks)
    {
        button->setLookAndFeel (look);
        // The model decides the state: a click asks it, and the button follows.
        button->setClickingTogglesState (false);
        // The window keeps the focus, so Return or Space never press a switch by accident.
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }
    power.setName ("Power");

    // Power, Bypass and Settings flip the model's current value, while each page switch names its
    // own page instead of flipping.
    power.onClick = [this] { switches.setPower (! switches.isPowerOn()); };
    bypass.onClick = [this] { switches.setBypass (! switches.isBypassOn()); };
    orchestrate.onClick = [this] { switches.selectPage (SwitchesModel::Page::orchestrate); };
    perform.onClick = [this] { switches.selectPage (SwitchesModel::Page::perform); };
    settings.onClick = [this] { switches.setSettingsOpen (! switches.isSettingsOpen()); };

    addAndMakeVisible (updateNotice);
    addAndMakeVisible (statusNotice);
    switches.addListener (this);
    switchesChanged();
}

MenuBar::~MenuBar()
{
    switches.removeListener (this);
    for (auto* button : { &power, &bypass, &orchestrate, &perform, &settings })
        button->setLookAndFeel (nullptr);
}

void MenuBar::switchesChanged()
{
    // Without dontSendNotification, each state change would run the buttons' click handling again
    // and write back into the model.
    power.setToggleState (switches.isPowerOn(), juce::dontSendNotification);
    bypass.setToggleState (switches.isBypassOn(), juce::dontSendNotification);
    orchestrate.setToggleState (switches.getPage() == SwitchesModel::Page::orchestrate, juce::dontSendNotification);
    perform.setToggleState (switches.getPage() == SwitchesModel::Page::perform, juce::dontSendNotification);
    settings.setToggleState (switches.isSettingsOpen(), juce::dontSendNotification);
}

MenuBar::Geometry MenuBar::layoutFor (float a, float b)
{
    // s is the switch height, two thirds of the bar, and m centres it vertically. Example for a
    // 1000 x 60 bar: s = 40.2 and m = 9.9, so the power square is 40.2 wide at (9.9, 9.9), and
    // Settings starts at 1000 - 3.63 * 40.2 = 854.1 and ends 0.33 s short of the right edge.
    const auto s = 0.67f * b;
    const auto m = 0.5f * (b - s);

    Geometry g;
    g.power = { m, m, s, s };
    g.bypass = { 1.25f * s + m, m, 3.1f * s, s };
    g.settings = { a - 3.63f * s, m, 3.3f * s, s };

    // The two page switches side by side, centred on the bar, on a rounded strip.
    const auto pageHeight = 0.9f * s;
    const auto orchestrateWidth = 4.2f * s, performWidth = 3.2f * s;
    // Example at 1000 x 60: the two page switches are 168.8 + 128.6 = 297.5 wide, so pageX = 0.5 *
    // (1000 - 297.5) = 351.3.
    const auto pageX = 0.5f * (a - orchestrateWidth - performWidth);
    const auto pageY = 0.5f * (b - pageHeight);
    g.orchestrate = { pageX, pageY, orchestrateWidth, pageHeight };
    g.perform = { pageX + orchestrateWidth, pageY, performWidth, pageHeight };
    g.pageStrip = { pageX, pageY, orchestrateWidth + performWidth, pageHeight };

    // The notice ends 10 pixels left of "Settings", at the top.
    const auto noticeHeight = 0.33f * b;
    const auto noticeWidth = 6.0f * noticeHeight;
    // At a bar height of 60 the notice is 19.8 high and 118.8 wide, so it starts at 854.1 - 10 -
    // 118.8 = 725.3.
    g.updateNotice = { g.settings.getX() - 10.0f - noticeWidth, 0.0f, noticeWidth, noticeHeight };
    // The status notice is the same box at the bottom.
    g.statusNotice = g.updateNotice.withY (b - noticeHeight);
    return g;
}

void MenuBar::resized()
{
    // Rectangles are rounded only here, so layoutFor's fractions keep their precision until the
    // components are placed.
    const auto g = layoutFor ((float) getWidth(), (float) getHeight());
    power.setBounds (g.power.toNearestInt());
    bypass.setBounds (g.bypass.toNearestInt());
    orchestrate.setBounds (g.orchestrate.toNearestInt());
    perform.setBounds (g.perform.toNearestInt());
    settings.setBounds (g.settings.toNearestInt());
    updateNotice.setBounds (g.updateNotice.toNearestInt());
    statusNotice.setBounds (g.statusNotice.toNearestInt());
    pageStrip = g.pageStrip;
}

void MenuBar::paint (juce::Graphics& g)
{
    g.fillAll (Palette::bar);
    g.setColour (Palette::control);
    // The bar itself paints the strip behind the page switches, from the rectangle kept in
    // resized, so the strip appears only after a resize.
    g.fillRoundedRectangle (pageStrip, 0.2f * (float) getHeight());
}
